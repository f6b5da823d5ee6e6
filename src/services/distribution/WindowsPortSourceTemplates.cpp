/*
 * Produces the solution, project and sources of a small .NET MAUI app by filling templates with
 * the port's identifier and, where users see it, the display name. The files form a chain:
 * MauiProgram starts App, App shows AppShell, and AppShell loads MainPage, all in the namespace
 * «Id». A XAML file's x:Class and its code-behind are halves of one partial class, so a rename
 * must be made in both.
 */
#include "services/distribution/WindowsPortSourceTemplates.h"

#include "services/distribution/WindowsPortEscaping.h"
#include "services/distribution/WindowsPortTemplateFill.h"

namespace WindowsPortSourceTemplates {

namespace {

// Supplies the same five values to every template; those a template does not mention have no
// effect. The display name is escaped for XML, so its mark belongs in project and XAML files, not
// in C#. A template that carries the mark must be given a name.
QString fillWith(const char* text, const QString& id, const QString& displayName = QString())
{
    return WindowsPortTemplateFill::fill(QString::fromUtf8(text),
                                         {{QStringLiteral("Id"), id},
                                          {QStringLiteral("IdLower"), id.toLower()},
                                          {QStringLiteral("DisplayName"), WindowsPortEscaping::xml(displayName)},
                                          {QStringLiteral("MauiXmlns"), QString::fromLatin1(kMauiXmlns)},
                                          {QStringLiteral("XamlXmlns"), QString::fromLatin1(kXamlXmlns)}});
}

// The code-behind of a page or shell that only loads its XAML.
QString codeBehind(const QString& id, const QString& className, const QString& baseClass)
{
    // InitializeComponent is generated from the XAML whose x:Class matches. "Shop", "AppShell" and
    // "Shell" give the class AppShell : Shell in the namespace Shop.
    return WindowsPortTemplateFill::fill(u"namespace «Id»;\n"
                                         u"\n"
                                         u"public partial class «Class» : «Base»\n"
                                         u"{\n"
                                         u"    public «Class»()\n"
                                         u"    {\n"
                                         u"        InitializeComponent();\n"
                                         u"    }\n"
                                         u"}",
                                         {{QStringLiteral("Id"), id},
                                          {QStringLiteral("Class"), className},
                                          {QStringLiteral("Base"), baseClass}});
}

} // namespace

// The project's GUID stands in the Project line and in four configuration lines and must be the
// same in all five, or the configurations no longer apply to the project. One fixed value is
// enough because a solution holds a single project.
QString solutionStub(const QString& id)
{
    return fillWith(R"T(Microsoft Visual Studio Solution File, Format Version 12.00
# Visual Studio Version 17
VisualStudioVersion = 17.8.34511.84
MinimumVisualStudioVersion = 10.0.40219.1
Project("{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}") = "«Id».Windows", "src\«Id».Windows\«Id».Windows.csproj", "{35D6BEA8-1804-4A1B-BFDF-E9E91F1116E3}"
EndProject
Global
    GlobalSection(SolutionConfigurationPlatforms) = preSolution
        Debug|Any CPU = Debug|Any CPU
        Release|Any CPU = Release|Any CPU
    EndGlobalSection
    GlobalSection(ProjectConfigurationPlatforms) = postSolution
        {35D6BEA8-1804-4A1B-BFDF-E9E91F1116E3}.Debug|Any CPU.ActiveCfg = Debug|Any CPU
        {35D6BEA8-1804-4A1B-BFDF-E9E91F1116E3}.Debug|Any CPU.Build.0 = Debug|Any CPU
        {35D6BEA8-1804-4A1B-BFDF-E9E91F1116E3}.Release|Any CPU.ActiveCfg = Release|Any CPU
        {35D6BEA8-1804-4A1B-BFDF-E9E91F1116E3}.Release|Any CPU.Build.0 = Release|Any CPU
    EndGlobalSection
EndGlobal)T",
                    id);
}

// The two frameworks are the ones the build and run scripts pass with -f, and each condition sets
// the lowest system version for one of them. No AssemblyName is given, so the program is named
// after the project file: "Shop" gives Shop.Windows.exe, which the installers link to.
QString mauiCsproj(const QString& id, const QString& displayName)
{
    return fillWith(R"T(<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFrameworks>net8.0-windows10.0.19041.0;net8.0-maccatalyst</TargetFrameworks>
    <OutputType>Exe</OutputType>
    <RootNamespace>«Id»</RootNamespace>
    <UseMaui>true</UseMaui>
    <SingleProject>true</SingleProject>
    <ImplicitUsings>enable</ImplicitUsings>
    <Nullable>enable</Nullable>
    <ApplicationTitle>«DisplayName»</ApplicationTitle>
    <ApplicationId>com.vodozev.«IdLower»</ApplicationId>
  </PropertyGroup>
  <PropertyGroup Condition="$([MSBuild]::GetTargetPlatformIdentifier('$(TargetFramework)')) == 'windows'">
    <SupportedOSPlatformVersion>10.0.19041.0</SupportedOSPlatformVersion>
  </PropertyGroup>
  <PropertyGroup Condition="$([MSBuild]::GetTargetPlatformIdentifier('$(TargetFramework)')) == 'maccatalyst'">
    <SupportedOSPlatformVersion>13.1</SupportedOSPlatformVersion>
  </PropertyGroup>
</Project>)T",
                    id, displayName);
}

QString appXaml(const QString& id)
{
    // An XML declaration must be the very first thing in its file, so no line break may come
    // before it.
    return fillWith(R"T(<?xml version="1.0" encoding="utf-8" ?>
<Application xmlns="«MauiXmlns»"
             xmlns:x="«XamlXmlns»"
             x:Class="«Id».App">
    <Application.Resources>
    </Application.Resources>
</Application>)T",
                    id);
}

// Loads the XAML first, so that resources added to App.xaml exist before the shell and its page
// look them up.
QString appXamlCs(const QString& id)
{
    return fillWith(R"T(namespace «Id»;

public partial class App : Application
{
    public App()
    {
        InitializeComponent();
        MainPage = new AppShell();
    }
})T",
                    id);
}

// The local prefix maps to the port's namespace, which is how the template finds MainPage; the
// page is created only when it is shown. The title is the identifier here, whereas MainPage shows
// the display name.
QString appShellXaml(const QString& id)
{
    return fillWith(R"T(<?xml version="1.0" encoding="UTF-8" ?>
<Shell
    x:Class="«Id».AppShell"
    xmlns="«MauiXmlns»"
    xmlns:x="«XamlXmlns»"
    xmlns:local="clr-namespace:«Id»"
    Title="«Id»">
    <ShellContent Title="Home" ContentTemplate="{DataTemplate local:MainPage}" />
</Shell>)T",
                    id);
}

// The base class must match the root element of AppShell.xaml, since both halves of a partial
// class share one base.
QString appShellXamlCs(const QString& id)
{
    return codeBehind(id, QStringLiteral("AppShell"), QStringLiteral("Shell"));
}

// The name appears in two attributes, the page title and the heading, where an unescaped quote or
// ampersand would make the XAML invalid.
QString mainPageXaml(const QString& id, const QString& displayName)
{
    return fillWith(R"T(<?xml version="1.0" encoding="utf-8" ?>
<ContentPage xmlns="«MauiXmlns»"
             xmlns:x="«XamlXmlns»"
             x:Class="«Id».MainPage"
             Title="«DisplayName»">
    <ScrollView>
        <VerticalStackLayout Padding="24" Spacing="14">
            <Label Text="«DisplayName» Windows Scaffold"
                   FontSize="28"
                   FontAttributes="Bold" />
            <Label Text="Generated by DUZIVE with .NET MAUI."
                   FontSize="16" />
            <Label Text="Edit MainPage.xaml and MainPage.xaml.cs to continue porting UI."
                   FontSize="14"
                   TextColor="Gray" />
        </VerticalStackLayout>
    </ScrollView>
</ContentPage>)T",
                    id, displayName);
}

QString mainPageXamlCs(const QString& id)
{
    return codeBehind(id, QStringLiteral("MainPage"), QStringLiteral("ContentPage"));
}

// UseMauiApp makes App the root of the application. The second argument of AddFont is the alias
// for FontFamily in XAML; the pages generated here set none.
QString mauiProgramCs(const QString& id)
{
    return fillWith(R"T(namespace «Id»;

public static class MauiProgram
{
    public static MauiApp CreateMauiApp()
    {
        var builder = MauiApp.CreateBuilder();
        builder
            .UseMauiApp<App>()
            .ConfigureFonts(fonts =>
            {
                fonts.AddFont("OpenSans-Regular.ttf", "OpenSansRegular");
                fonts.AddFont("OpenSans-Semibold.ttf", "OpenSansSemibold");
            });
        return builder.Build();
    }
})T",
                    id);
}

} // namespace WindowsPortSourceTemplates
