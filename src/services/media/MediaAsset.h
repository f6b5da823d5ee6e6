#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// One file of the media library: what made it (`kind`, such as "image" or the tool that
// generated it), the prompt it came from and whether it belongs to the adult section.
struct MediaAsset {
    QUuid id;
    QString path;
    QString kind;
    QString prompt;
    QDateTime createdAt;
    bool isAdult = false;

    bool operator==(const MediaAsset&) const = default;
};
