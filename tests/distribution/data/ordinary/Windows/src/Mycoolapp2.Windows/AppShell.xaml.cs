namespace Mycoolapp2;

public partial class AppShell : Shell
{
    public AppShell()
    {
        InitializeComponent();
    }
}