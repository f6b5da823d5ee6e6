namespace TomsQA5Shop;

public partial class MainPage : ContentPage
{
    public MainPage()
    {
        InitializeComponent();
    }
}