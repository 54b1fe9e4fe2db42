#pragma once

#include <QString>

namespace vireo::db {

// The character set of an attachment: the one in which the engine hands over and takes text.
// The program's text is UTF-8; a Windows-1252 attachment gets the register's text columns and
// text BLOBs as they are stored, without the engine translating each value (a table copy reads
// its text BLOBs several times faster that way). The layer decodes and encodes either right.
enum class CharacterSet { Utf8, Win1252 };

// The five connection parameters of the register's one connection.
struct ConnectionParams
{
    QString serverName;     // "SERVER NAME": local file, "server:path" or "server/port:path"
    QString userName;       // "USER NAME"
    QString password;       // "PASSWORD"
    bool enableBcd = true;  // "ENABLE BCD": exact NUMERIC/DECIMAL values as decimal text
    int blobsToCache = 10240; // "BLOBS TO CACHE": how many blob values a data set keeps
    // Seconds a server may take to answer the attachment before it fails (0: the engine's
    // own, minutes); for a local file, see engineTimeout.
    int connectTimeout = 15;
    // Seconds the embedded engine may take to open a local file before the attach fails with
    // EngineTimeout instead of waiting forever (0: no limit).
    int engineTimeout = 30;
    CharacterSet characterSet = CharacterSet::Utf8;

    // True when serverName names a Firebird server rather than a local file.
    bool isRemote() const;
};

// Splits a database path into its server part ("host" or "host/port", empty for a local
// file) and the path on that server. A drive letter ("C:\...") is not a server.
struct DatabasePath
{
    QString server;
    QString file;
    static DatabasePath parse(const QString &path);
};

} // namespace vireo::db
