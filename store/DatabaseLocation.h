#pragma once

#include <QString>

namespace hvq
{

// Where a database is: a file opened by the embedded engine, or a database
// on a Firebird server, written "host:/path" or "host/port:/path" (the path
// as the server sees it, or an alias the server knows).
struct DatabaseLocation {
    QString host; // empty: a local file
    int port = 0; // 0: the server's default (3050)
    QString path; // the file, absolute when local

    bool onServer() const { return !host.isEmpty(); }
    // What the client library is given: the absolute file, or
    // "host[/port]:path".
    QString connectionString() const;
    // For messages: the file in the system's notation, or the connection
    // string.
    QString displayName() const;
};

// Reads a location as the user wrote it. A path that starts with '/', '.'
// or '~', or that holds no ':' before its first '/', is a local file;
// relative files are taken from the current folder.
DatabaseLocation parseDatabaseLocation(const QString &text);

} // namespace hvq
