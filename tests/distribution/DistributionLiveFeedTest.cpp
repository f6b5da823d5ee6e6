#include "platform/NotificationHub.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/distribution/DistributionNotifications.h"

#include <QObject>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// A line carries its step's end as a Bool beside its words, and only a step that ended
// carries one: the feed reads it, never the mark the words begin with.
TEST(DistributionLiveFeedTest, ALineCarriesItsStepsEndApartFromItsWords)
{
    using Outcome = DistributionLiveFeed::Outcome;
    struct Case {
        const char* name;
        QString detail;
        Outcome outcome;
        QVariant succeeded; // invalid: no key
    };
    const Case cases[] = {
        {"under way", "Archiving Shop…", Outcome::status, QVariant()},
        {"a plain note with a mark", "✅ looks fine so far", Outcome::status, QVariant()},
        {"succeeded", "Installer ready", Outcome::succeeded, QVariant(true)},
        {"failed, worded with a success mark", "✅ Run finished? no", Outcome::failed, QVariant(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QVariantMap> posted;
        QObject receiver;
        QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, &receiver,
                         [&posted](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(DistributionNotifications::duziveDistributionLog))
                                 posted.append(info);
                         });

        DistributionLiveFeed::post(QStringLiteral("Archive"), c.detail, QStringLiteral("body"), c.outcome);

        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted.first().value(QStringLiteral("detail")).toString(), c.detail);
        EXPECT_EQ(posted.first().value(QLatin1String(DistributionNotifications::logSucceeded)), c.succeeded);
    }
}

} // namespace
