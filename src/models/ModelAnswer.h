#pragma once

#include <QString>
#include <QUuid>

// Who answered a model turn, as the model client reported it: what the chat header
// names once a model answered, in place of the servers it would try.
struct ModelAnswer {
    QString server;  // the base URL or route that answered; empty where the leg set none
    QString model;   // the model the request named; empty where the route names none
    QUuid profileID; // the profile the turn ran under

    bool operator==(const ModelAnswer&) const = default;
};
