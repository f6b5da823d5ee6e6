namespace Mycoolapp2;

public partial class MainPage : ContentPage
{
    public MainPage()
    {
        InitializeComponent();
    }
}