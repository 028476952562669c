// SPDX-License-Identifier: MIT
// The firmware file as Linux reads it for the checks: odd files are named, never waited on.

#include "qt/linux_system_facts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace trevanic;
using namespace trevanic::qt;

// Each file kind the Linux reader must tell apart is made in a temporary folder, and the reader's
// verdict is checked. Any read that blocks ends the run instead of hanging it.
class LinuxFirmwareReadTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // A failed or short write aborts the whole program, because rows built on a half-made file
    // would test nothing.
    QString MakeFile(const QString& name, const QByteArray& bytes) {
        QFile file(folder_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    // resize extends a new, empty file without writing any bytes, so the size check can be tested
    // at 5 GB without writing 5 GB.
    QString MakeSparseFile(const QString& name, qint64 size) {
        QFile file(folder_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            qFatal("cannot make %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    // Opening a FIFO for reading waits until a writer appears, which is exactly the wait the
    // reader must never fall into.
    QString MakeFifo(const QString& name) {
        const QString path = folder_.filePath(name);
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("cannot make the FIFO %s", qPrintable(path));
        return path;
    }

    // The socket stays bound while the test runs; its descriptor is kept by the system.
    QString MakeSocket(const QString& name) {
        const QString path = folder_.filePath(name);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        // sun_path must also hold the terminating NUL, so a path as long as the array is already
        // too long.
        if (encoded.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
            qFatal("the socket path is too long");
        qstrcpy(address.sun_path, encoded.constData());
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            qFatal("cannot bind the socket %s", qPrintable(path));
        // The descriptor is kept so cleanupTestCase can close it; the socket file stays in the
        // folder until the folder goes.
        sockets_.push_back(socket);
        return path;
    }
    std::vector<int> sockets_;

    // A read that waited would hang the test; it fails it instead, and a writer frees the reader.
    static FirmwareImage ReadWithin5Seconds(const QString& path) {
        // The read runs on its own thread so a blocked open can be timed out from here.
        auto read = std::async(std::launch::async,
                               [path] { return LinuxSystemFacts().ReadFirmware(path.toStdString()); });
        if (read.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            // With O_NONBLOCK this open does not wait itself, and it fails at once when no reader
            // holds the FIFO, hence the check before close.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            qFatal("reading %s waited", qPrintable(path));
        }
        return read.get();
    }

private slots:
    void initTestCase() { QVERIFY(folder_.isValid()); }
    void cleanupTestCase() {
        for (const int socket : sockets_)
            ::close(socket);
    }

    void onlyARegularFileThatFitsTheLargestFlashIsRead_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray hex(":00000001FF\n");
        // This file is exactly kLargestFlashBytes long, the largest size that must still be read
        // in full.
        const QByteArray full(static_cast<qsizetype>(kLargestFlashBytes), '\xE9');
        QTest::newRow("regular") << MakeFile("blink.hex", hex) << int(FileState::Read) << hex;
        QTest::newRow("as large as the largest flash")
            << MakeFile("full.bin", full) << int(FileState::Read) << full;
        // One byte over the limit must be refused by its size alone, and no bytes may come back.
        QTest::newRow("one byte larger") << MakeSparseFile("larger.bin", kLargestFlashBytes + 1)
                                         << int(FileState::TooLarge) << QByteArray();
        // 5 << 30 is 5368709120 bytes, a size too large for a 32-bit integer.
        QTest::newRow("sparse 5 GB") << MakeSparseFile("huge.bin", 5LL << 30) << int(FileState::TooLarge)
                                     << QByteArray();
        QTest::newRow("FIFO") << MakeFifo("fifo.hex") << int(FileState::Pipe) << QByteArray();
        // /dev/zero never ends, so it must be recognised as a device and not read.
        QTest::newRow("zero device") << "/dev/zero" << int(FileState::Device) << QByteArray();
        QTest::newRow("socket") << MakeSocket("socket.hex") << int(FileState::Socket) << QByteArray();
        QTest::newRow("folder") << folder_.path() << int(FileState::Folder) << QByteArray();
        QTest::newRow("missing") << folder_.filePath("gone.hex") << int(FileState::Missing) << QByteArray();
        // A path that goes through a regular file as if it were a folder is reported as Missing.
        QTest::newRow("under a file")
            << folder_.filePath("blink.hex/x.hex") << int(FileState::Missing) << QByteArray();
    }
    void onlyARegularFileThatFitsTheLargestFlashIsRead() {
        QFETCH(QString, path);
        QFETCH(int, state);
        QFETCH(QByteArray, bytes);
        const FirmwareImage image = ReadWithin5Seconds(path);
        QCOMPARE(int(image.state), state);
        // Comparing the sizes first gives a clear failure message before the contents are
        // compared.
        QCOMPARE(image.bytes.size(), static_cast<std::size_t>(bytes.size()));
        QVERIFY(image.bytes == bytes.toStdString());
    }

    // Root reads everything, so the row only means something for an ordinary user.
    void aFileWithoutReadPermissionIsUnreadable() {
        if (::geteuid() == 0)
            QSKIP("root may read any file");
        const QString path = MakeFile("locked.hex", ":00000001FF\n");
        // Only the owner's write permission is left, so an ordinary user cannot open the file for
        // reading.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        QCOMPARE(int(ReadWithin5Seconds(path).state), int(FileState::Unreadable));
    }
};

QTEST_GUILESS_MAIN(LinuxFirmwareReadTest)
#include "linux_firmware_read_test.moc"
