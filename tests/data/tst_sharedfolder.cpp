#include "SharedFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What is made in a folder beside the companies takes the folder's group and gives write to
// whoever may write the folder, whatever the maker's umask, but never more than a sticky folder
// lets others have; nothing is narrowed.
class tst_SharedFolder : public QObject {
    Q_OBJECT

    static constexpr gid_t kOffice = 65530;

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    static gid_t groupOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
    }

    // A folder of the office's group with that mode (made as root, which may give it any group).
    static QString folder(QTemporaryDir &dir, mode_t mode)
    {
        const QString path = dir.filePath("birou");
        QDir().mkpath(path);
        static_cast<void>(::chown(QFile::encodeName(path).constData(), uid_t(-1), kOffice) == 0);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void madeAsTheFolderHasIt_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("subfolderMode");
        QTest::newRow("group writes, passes its group on") << 022 << 02775 << 0664 << 02775;
        QTest::newRow("group writes") << 022 << 0775 << 0664 << 0775;
        QTest::newRow("private umask, group writes") << 077 << 02770 << 0660 << 02770;
        QTest::newRow("everyone writes") << 022 << 0777 << 0666 << 0777;
        // A sticky folder keeps each file its maker's: nothing made in it is everyone's to write,
        // and a folder made in it keeps the sticky bit.
        QTest::newRow("everyone writes, sticky") << 022 << 01777 << 0664 << 01777;
        QTest::newRow("group writes, sticky, passes its group on") << 022 << 03775 << 0664 << 03775;
        QTest::newRow("group reads only") << 022 << 0755 << 0644 << 0755;
        QTest::newRow("owner alone") << 077 << 0700 << 0600 << 0700;
    }

    void madeAsTheFolderHasIt()
    {
        QFETCH(int, umask);
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, subfolderMode);
        if (::geteuid() != 0)
            QSKIP("a group of another user's needs root");
        QTemporaryDir dir;
        const QString office = folder(dir, mode_t(folderMode));
        const mode_t before = ::umask(mode_t(umask));
        const auto back = qScopeGuard([before] { ::umask(before); });

        // A folder with one missing above it, a file opened, a file by its name, a file written whole.
        const QString made = office + "/Salv_Zelmar/lst";
        QVERIFY(SharedFolder::makePath(made));
        const int fd = ::open(QFile::encodeName(office + "/lock").constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        SharedFolder::adopt(fd, office);
        ::close(fd);
        QFile named(office + "/Zelmar04.mdb");
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.close();
        SharedFolder::adopt(named.fileName());
        QSaveFile whole(office + "/Societat.xml");
        QVERIFY(whole.open(QIODevice::WriteOnly));
        whole.write("<lista/>");
        QCOMPARE(SharedFolder::commit(whole), QString());

        for (const QString &path : {office + "/lock", office + "/Zelmar04.mdb", office + "/Societat.xml"}) {
            QCOMPARE(modeOf(path), mode_t(fileMode));
            QCOMPARE(groupOf(path), kOffice);
        }
        for (const QString &path : {office + "/Salv_Zelmar", made}) {
            QCOMPARE(modeOf(path), mode_t(subfolderMode));
            QCOMPARE(groupOf(path), kOffice);
        }
    }

    // A folder an older version made with its maker's umask is given what its parent gives when
    // its maker next uses it; a file or folder of another user is left as it is.
    void ownOlderFolderIsMended()
    {
        if (::geteuid() != 0)
            QSKIP("a group of another user's needs root");
        QTemporaryDir dir;
        const QString office = folder(dir, 02775);
        const QString older = office + "/Salv_Zelmar";
        QVERIFY(QDir().mkdir(older));
        ::chmod(QFile::encodeName(older).constData(), 0755);
        QVERIFY(SharedFolder::makePath(older));
        QCOMPARE(modeOf(older), mode_t(02775));

        const QString others = office + "/Export";
        QVERIFY(QDir().mkdir(others));
        ::chmod(QFile::encodeName(others).constData(), 0755);
        QVERIFY(::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0);
        QVERIFY(SharedFolder::makePath(others));
        QCOMPARE(modeOf(others), mode_t(0755));
        QCOMPARE(groupOf(others), gid_t(65534));
    }
};

QTEST_GUILESS_MAIN(tst_SharedFolder)
#include "tst_sharedfolder.moc"
