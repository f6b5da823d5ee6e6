#pragma once

#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>
#include <utility>

// One user default: its key and its default, declared once in the area that owns it,
//
//     inline const Setting<bool> browserAutoRun{"ws.browserAutoRun", true};
//
// and read and written typed through that declaration everywhere else, so that no
// reader repeats the key or disagrees about the default. A key that is absent, or holds
// a value of another type, reads as the default. Whole numbers of a narrower type than
// the store's read as the default when the stored number does not fit.
//
// T is bool, an integer type, double, QString, QByteArray, QStringList, QJsonArray or
// QJsonObject. Every operation goes to UserDefaults::standard() unless given a store.
template <typename T>
class Setting {
public:
    Setting(const char* key, T defaultValue)
        : m_key(key)
        , m_default(std::move(defaultValue))
    {
    }

    QString key() const { return QString(m_key); }
    const T& defaultValue() const { return m_default; }

    // The stored value when there is one of this type.
    std::optional<T> stored(const UserDefaults& defaults = UserDefaults::standard()) const
    {
        const QString k = key();
        if constexpr (std::is_same_v<T, bool>) {
            return defaults.boolValue(k);
        } else if constexpr (std::is_integral_v<T>) {
            const auto number = defaults.integerValue(k);
            if (!number || !std::in_range<T>(*number))
                return std::nullopt;
            return T(*number);
        } else if constexpr (std::is_same_v<T, double>) {
            return defaults.doubleValue(k);
        } else if constexpr (std::is_same_v<T, QString>) {
            return defaults.stringValue(k);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            return defaults.dataValue(k);
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return defaults.stringListValue(k);
        } else if constexpr (std::is_same_v<T, QJsonArray>) {
            return defaults.arrayValue(k);
        } else {
            static_assert(std::is_same_v<T, QJsonObject>, "Setting<T>: T cannot be stored in the user defaults");
            return defaults.dictionaryValue(k);
        }
    }

    T value(const UserDefaults& defaults = UserDefaults::standard()) const
    {
        return stored(defaults).value_or(m_default);
    }

    void set(const T& value, UserDefaults& defaults = UserDefaults::standard()) const
    {
        const QString k = key();
        if constexpr (std::is_same_v<T, bool>)
            defaults.setBool(k, value);
        else if constexpr (std::is_integral_v<T>)
            defaults.setInteger(k, qint64(value));
        else if constexpr (std::is_same_v<T, double>)
            defaults.setDouble(k, value);
        else if constexpr (std::is_same_v<T, QString>)
            defaults.setString(k, value);
        else if constexpr (std::is_same_v<T, QByteArray>)
            defaults.setData(k, value);
        else if constexpr (std::is_same_v<T, QStringList>)
            defaults.setStringList(k, value);
        else if constexpr (std::is_same_v<T, QJsonArray>)
            defaults.setArray(k, value);
        else
            defaults.setDictionary(k, value);
    }

    bool isSet(const UserDefaults& defaults = UserDefaults::standard()) const { return defaults.contains(key()); }

    // Forgets the stored value: the default applies again.
    void remove(UserDefaults& defaults = UserDefaults::standard()) const { defaults.remove(key()); }
    void reset(UserDefaults& defaults = UserDefaults::standard()) const { remove(defaults); }

    // Calls `onChange(value())` on the main thread after each change of this key, for as
    // long as `context` lives.
    template <typename Fn>
    QMetaObject::Connection watch(QObject* context, Fn onChange,
                                  UserDefaults& defaults = UserDefaults::standard()) const
    {
        return QObject::connect(&defaults, &UserDefaults::changed, context,
                                [setting = *this, &defaults, onChange = std::move(onChange)](const QString& changed) {
                                    if (changed == setting.m_key)
                                        onChange(setting.value(defaults));
                                });
    }

private:
    QLatin1StringView m_key;
    T m_default;
};
