#pragma once

#include "BackupFileCodec.h"

#include "qor/BackupFile.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qor::detail {

// What a PackedFile shares with its packing thread and with TBackupFile.
struct PackedFileState
{
    QFile file;                  // written by the thread, block by block
    QTemporaryFile blocks;       // each block as the archive stores it: its length, then its bytes
    TCompressionLevel level = TCompressionLevel::clDefault;
    int zlibLevel = 0;
    std::vector<qint32> packedLengths; // per block: the stored length (negative: stored as is)
    qint64 size = 0;                 // bytes written to the file
    bool complete = false;           // closed with nothing failed
    QDateTime modified;              // the file's time when it was closed

    std::vector<char> pending;       // the block being filled
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<char>> queue; // full blocks waiting for the thread
    bool closing = false;
    QString failure;                 // the thread's, read under the mutex
    std::thread packer;
};

} // namespace qor::detail
