#include "app/SingleInstance.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quintarel {
namespace {

// Long enough for a window busy with a dialog's event loop; a hung one is given up.
constexpr int kAnswerMs = 5000;
const char kTaken = '1';

// Another user able to write the folder could put a socket of theirs where ours is looked for.
bool UsersOwnFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error)
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    struct stat status {};
    return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool HandToRunningInstance(const QString& socketPath, const QStringList& paths) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << paths;
    socket.write(message);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(kAnswerMs))
            return false;
    return socket.read(1) == QByteArray(1, kTaken);
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::takeConnection);
}

bool InstanceServer::listen(const QString& socketPath) {
    if (!UsersOwnFolder(std::filesystem::path(socketPath.toStdString()).parent_path()))
        return false;
    // Listening would put this socket in the place of a live one: a window that started at the same
    // moment keeps it.
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(kAnswerMs))
        return false;
    QLocalServer::removeServer(socketPath); // left by a run that ended without closing it
    return server_->listen(socketPath);
}

void InstanceServer::takeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QStringList paths;
            in >> paths;
            if (!in.commitTransaction())
                return; // the rest is still on its way
            // Answered first, and the files taken once this socket's work is done: the later start
            // ends while this window adds them (and tells, in a box of its own, what it could not add).
            socket->write(QByteArray(1, kTaken));
            socket->flush();
            QMetaObject::invokeMethod(
                this, [this, paths] { emit handedOver(paths); }, Qt::QueuedConnection);
        });
    }
}

} // namespace quintarel
