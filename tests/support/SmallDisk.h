#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

// A folder on a file system of a few kilobytes, to run out of disk on purpose. Mounting needs the
// right to (root, or a user namespace of one's own); without it mounted() is false and the test
// skips.
class SmallDisk {
public:
    explicit SmallDisk(const QString &folder, int kilobytes = 64) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }

    // From now on nothing on it can be changed.
    bool makeReadOnly() const
    {
        return ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Takes every free byte, so that the next write fails.
    void fillUp() const
    {
        QFile filler(QDir(m_folder).filePath(QStringLiteral(".filler")));
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write(block.constData(), 1) == 1) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
};
