#pragma once

#include <QString>

// The texts of a Windows port's .NET MAUI solution and sources. Lines end in a single line
// feed and no file ends with one. `id` is the port identifier (letters and digits only);
// `displayName` the display name as the naming rules give it, escaped here for its file.
namespace WindowsPortSourceTemplates {

// The standard .NET MAUI and XAML language namespaces.
inline constexpr const char* kMauiXmlns = "http://schemas.microsoft.com/dotnet/2021/maui";
inline constexpr const char* kXamlXmlns = "http://schemas.microsoft.com/winfx/2009/xaml";

QString solutionStub(const QString& id);
QString mauiCsproj(const QString& id, const QString& displayName);
QString appXaml(const QString& id);
QString appXamlCs(const QString& id);
QString appShellXaml(const QString& id);
QString appShellXamlCs(const QString& id);
QString mainPageXaml(const QString& id, const QString& displayName);
QString mainPageXamlCs(const QString& id);
QString mauiProgramCs(const QString& id);

} // namespace WindowsPortSourceTemplates
