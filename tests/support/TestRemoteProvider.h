#pragma once

#include <QString>

// A configured OpenAI-compatible remote provider at `baseURL` (a closed loopback port
// unless a test serves one), so that FrontierModelStore::isActive() holds. The key's
// cache outlives a TestHome: a test that calls this clears it again with
// clearTestRemoteProvider().
void useTestRemoteProvider(const QString& baseURL = QStringLiteral("http://127.0.0.1:9/v1"));
void clearTestRemoteProvider();
