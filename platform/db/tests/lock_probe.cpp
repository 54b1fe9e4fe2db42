// A second program on the embedded engine, driven by the lock directory tests:
//   lock_probe segurar DB        attaches, prints "pronto", detaches after a line on stdin
//   lock_probe abrir DB SECONDS  attaches with that time limit: exit 0, 3 (EngineTimeout) or 2
//   lock_probe prender FILE      takes the mutex of a lock-directory file and dies by SIGKILL
//                                holding it, as a program killed at that moment does
//   lock_probe prender-vivo FILE takes it, prints "pronto" and waits (a live owner)
//   lock_probe travas DIR        lists the directory's stuck files and the programs using it;
//                                exit 1 when a file is stuck
#include "vireo/db/Database.h"
#include "vireo/db/EngineTimeout.h"
#include "vireo/db/LockDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vireo;

namespace {

int takeMutex(const char *file, bool die)
{
    const int fd = ::open(file, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror(file);
        return 2;
    }
    void *map = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        std::perror("mmap");
        return 2;
    }
    // The engine's header mutex sits 16 bytes into the file.
    if (const int rc = pthread_mutex_lock(reinterpret_cast<pthread_mutex_t *>(static_cast<char *>(map) + 16))) {
        std::fprintf(stderr, "pthread_mutex_lock: %s\n", std::strerror(rc));
        return 2;
    }
    if (die)
        ::kill(::getpid(), SIGKILL);
    std::cout << "pronto" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    if (mode == "prender" || mode == "prender-vivo")
        return takeMutex(argv[2], mode == "prender");
    if (mode == "travas") {
        const db::LockDirectory dir(QString::fromLocal8Bit(argv[2]));
        const auto stuck = dir.stuckFiles();
        for (const auto &f : stuck)
            std::cout << "preso: " << f.name.toStdString() << " (tarefa " << f.ownerThread << ")\n";
        std::cout << "usado por: " << db::LockDirectory::describe(dir.users()).toStdString() << std::endl;
        return stuck.empty() ? 0 : 1;
    }
    db::ConnectionParams p;
    p.serverName = QString::fromLocal8Bit(argv[2]);
    p.userName = u"SYSDBA"_s;
    if (argc > 3)
        p.engineTimeout = std::atoi(argv[3]);
    try {
        db::Database db = db::Database::attach(p);
        if (mode == "segurar") {
            std::cout << "pronto" << std::endl;
            std::string line;
            std::getline(std::cin, line);
            db.detach();
        } else {
            std::cout << "aberto" << std::endl;
        }
        return 0;
    } catch (const db::EngineTimeout &e) {
        std::cout << e.message().toStdString() << std::endl;
        return 3;
    } catch (const std::exception &e) {
        std::cout << e.what() << std::endl;
        return 2;
    }
}
