#include "services/projects/ProjectNameSanitizer.h"

#include "services/foundation/KeywordMatch.h"

namespace ProjectNameSanitizer {

const QSet<QString>& commandOnlyNames()
{
    static const QSet<QString> names{
        QStringLiteral("run"),        QStringLiteral("it"),         QStringLiteral("stop"),
        QStringLiteral("build"),      QStringLiteral("launch"),     QStringLiteral("start"),
        QStringLiteral("open"),       QStringLiteral("test"),       QStringLiteral("go"),
        QStringLiteral("runit"),      QStringLiteral("launchit"),   QStringLiteral("startit"),
        QStringLiteral("runapp"),     QStringLiteral("launchapp"),  QStringLiteral("startapp"),
        QStringLiteral("hitrun"),     QStringLiteral("productrun"), QStringLiteral("justrun"),
        QStringLiteral("justlaunch"),
    };
    return names;
}

bool isCommandOnlyName(const QString& name)
{
    QString reduced;
    for (const QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            reduced.append(c);
    }
    if (reduced.isEmpty() || commandOnlyNames().contains(reduced))
        return true;
    if (reduced.startsWith(QLatin1String("run")) && reduced.size() < 9)
        return true;
    return reduced.startsWith(QLatin1String("launch")) && reduced.size() < 11;
}

bool looksLikeNewAppBuildRequest(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {"build", "create", "make", "scaffold"})
           && KeywordMatch::containsAny(lower, {"app", "xcode", "swift", "swiftui", "macos"});
}

namespace {

std::function<bool(const QString&)>& browserComboTest()
{
    static std::function<bool(const QString&)> test;
    return test;
}

} // namespace

void setBrowserSecurityCalculatorComboTest(std::function<bool(const QString& lower)> test)
{
    browserComboTest() = std::move(test);
}

std::optional<QString> calculatorFolderName(const QString& prompt)
{
    QString t = prompt.toLower();
    t.replace(QLatin1String("bussiness"), QLatin1String("business"));
    if (browserComboTest() && browserComboTest()(t))
        return std::nullopt;
    if (!t.contains(QLatin1String("calculator")) && !t.contains(QLatin1String(" cal "))
        && !t.endsWith(QLatin1String(" cal")))
        return std::nullopt;
    if (t.contains(QLatin1String("business")) || t.contains(QLatin1String("texas")))
        return t.contains(QLatin1String("calculator")) ? QStringLiteral("BusinessCalculator") : QStringLiteral("BusinessCal");
    if (t.contains(QLatin1String("advanced")) || t.contains(QLatin1String("scientific")) || t.contains(QLatin1String("history")))
        return QStringLiteral("AdvancedCalculator");
    return QStringLiteral("BusinessCalculator");
}

} // namespace ProjectNameSanitizer
