// SPDX-License-Identifier: MIT
#include "browserfixture.h"

#include "browser/folderio.h"
#include "platform/exceptions.h"

#include <QTest>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The names listed, sorted; a listing that got no answer shows as such.
QStringList textsOf(const std::optional<ListedNames>& listed)
{
    if (!listed) {
        return {QStringLiteral("(no answer)")};
    }
    QStringList names;
    for (size_t i = 0; i < listed->size(); ++i) {
        const std::string_view name = listed->at(i);
        names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    names.sort();
    return names;
}

QStringList plainFiles(const QString& folder, const QString& mask)
{
    return textsOf(listPlainFiles(QFile::encodeName(folder), NameMask(mask)));
}

// Runs the system's folder check on `folder` in a child process that has
// dropped to the unprivileged user "nobody", and returns its answer. Root
// passes every permission check, so refusals can only be seen this way.
int checkAsNobody(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            _exit(255);
        }
        _exit(systemFolderCheck(path));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestFolderIo : public QObject {
    Q_OBJECT
private slots:
    void nameMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("lower case") << "*.bmp"
                                    << "logo.bmp" << true;
        QTest::newRow("upper case") << "*.bmp"
                                    << "LOGO.BMP" << true;
        QTest::newRow("mixed case") << "*.bmp"
                                    << "Logo.bMp" << true;
        QTest::newRow("nothing before the dot") << "*.bmp"
                                                << ".bmp" << true;
        QTest::newRow("non-ASCII name") << "*.bmp"
                                        << "çiçek.BMP" << true;
        QTest::newRow("another extension after") << "*.bmp"
                                                 << "x.bmp.txt" << false;
        QTest::newRow("longer extension") << "*.bmp"
                                          << "a.bmpx" << false;
        QTest::newRow("no dot") << "*.bmp"
                                << "bmp" << false;
        QTest::newRow("second of two patterns") << "*.bmp;*.dib"
                                                << "a.DIB" << true;
        QTest::newRow("blank around a pattern") << "*.bmp; *.dib"
                                                << "a.dib" << true;
        QTest::newRow("neither pattern") << "*.bmp;*.dib"
                                         << "a.png" << false;
        QTest::newRow("star dot star takes names without a dot") << "*.*"
                                                                 << "README" << true;
        QTest::newRow("question mark is one character") << "?.bmp"
                                                        << "ç.bmp" << true;
        QTest::newRow("question mark is not two") << "?.bmp"
                                                  << "ab.bmp" << false;
        QTest::newRow("star in the middle") << "a*z.bmp"
                                            << "abcz.bmp" << true;
        QTest::newRow("star backtracks") << "*a.bmp"
                                         << "banana.bmp" << true;
        QTest::newRow("empty mask matches nothing") << ""
                                                    << "a.bmp" << false;
        QTest::newRow("upper-case mask") << "*.BMP"
                                         << "logo.bmp" << true;
        QTest::newRow("mask longer than the name") << "*.bmp"
                                                   << "mp" << false;
        QTest::newRow("whole name") << "logo.bmp"
                                    << "LOGO.BMP" << true;
        QTest::newRow("whole name, another") << "logo.bmp"
                                             << "xlogo.bmp" << false;
    }
    void nameMask()
    {
        QFETCH(QString, mask);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        const QByteArray utf8 = name.toUtf8();
        QCOMPARE(NameMask(mask).matches(std::string_view(utf8.constData(), utf8.size())), matches);
    }

    void plainFilesAreRegularVisibleAndMatching()
    {
        FolderTree tree({"LOGO.BMP", "x.bmp.txt", ".x.bmp", "pics.bmp/", "open.Bmp", "notes.txt"});
        QVERIFY(QFile::link(tree.path("LOGO.BMP"), tree.path("alias.bmp")));
        QVERIFY(QFile::link(tree.path("pics.bmp"), tree.path("folderlink.bmp")));
        QVERIFY(QFile::link(tree.path("gone.bmp"), tree.path("dangling.bmp")));
        QCOMPARE(plainFiles(tree.root(), "*.bmp"),
                 QStringList({"LOGO.BMP", "alias.bmp", "open.Bmp"}));
    }

    void aFolderThatCannotBeListedGivesNothing()
    {
        QCOMPARE(plainFiles("/no/such/folder", "*.*"), QStringList());
        QCOMPARE(textsOf(listSubfolders("/no/such/folder")), QStringList());
    }

    void subfoldersAreVisibleFoldersAndLinksToThem()
    {
        FolderTree tree({"b/", "A/", ".hidden/", "file.bmp", "c/inner/"});
        QVERIFY(QFile::link(tree.path("b"), tree.path("linked")));
        QCOMPARE(textsOf(listSubfolders(QFile::encodeName(tree.root()))),
                 QStringList({"A", "b", "c", "linked"}));
    }

    void enterFolderResolves_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("plain") << "pics"
                               << "pics";
        QTest::newRow("trailing separator") << "pics/"
                                            << "pics";
        QTest::newRow("dot dot") << "pics/../pics/tools"
                                 << "pics/tools";
        QTest::newRow("through a link") << "shortcut"
                                        << "pics/tools";
    }
    void enterFolderResolves()
    {
        QFETCH(QString, given);
        QFETCH(QString, resolved);
        FolderTree tree({"pics/tools/"});
        QVERIFY(QFile::link(tree.path("pics/tools"), tree.path("shortcut")));
        QCOMPARE(pathText(enterFolder(pathBytes(tree.path(given)))), tree.path(resolved));
        QCOMPARE(pathText(enterFolder(pathBytes(QStringLiteral("/")))), QStringLiteral("/"));
    }

    void enterFolderFailures_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << "gone" << 2 << "File not found";
        QTest::newRow("a file") << "file.bmp" << 3 << "Invalid filename";
        QTest::newRow("below a file") << "file.bmp/x" << 3 << "Invalid filename";
        QTest::newRow("name too long") << QString(300, u'n') << 3 << "Invalid filename";
    }
    void enterFolderFailures()
    {
        QFETCH(QString, given);
        QFETCH(int, code);
        QFETCH(QString, text);
        FolderTree tree({"file.bmp"});
        try {
            pathText(enterFolder(pathBytes(tree.path(given))));
            QFAIL("entering did not fail");
        } catch (const EInOutError& failure) {
            QCOMPARE(failure.errorCode(), code);
            QCOMPARE(QString::fromStdString(failure.message()), text);
        }
    }

    void theSystemRefusesAFolderThatMayNotBeSearched()
    {
        FolderTree tree({"open/", "closed/"});
        // The tree's own folder must be searchable by everyone for the control case.
        QVERIFY(chmod(QFile::encodeName(tree.root()).constData(), 0755) == 0);
        QVERIFY(chmod(QFile::encodeName(tree.path("closed")).constData(), 0700) == 0);
        if (geteuid() == 0) {
            QCOMPARE(checkAsNobody(tree.path("open")), 0);
            QCOMPARE(checkAsNobody(tree.path("closed")), EACCES);
        } else {
            QVERIFY(chmod(QFile::encodeName(tree.path("closed")).constData(), 0600) == 0);
            QCOMPARE(systemFolderCheck(pathBytes(tree.path("open"))), 0);
            QCOMPARE(systemFolderCheck(pathBytes(tree.path("closed"))), EACCES);
        }
        QVERIFY(chmod(QFile::encodeName(tree.path("closed")).constData(), 0700) == 0);
    }

    void aReplacedCheckDecidesUntilRestored()
    {
        FolderTree tree({"pics/"});
        {
            const auto refuse = replaceFor(setFolderCheck, refusing(tree.path("pics"), EACCES));
            QVERIFY_THROWS_EXCEPTION(EInOutError,
                                     pathText(enterFolder(pathBytes(tree.path("pics")))));
            QCOMPARE(pathText(enterFolder(pathBytes(tree.root()))), tree.root());
        }
        QCOMPARE(pathText(enterFolder(pathBytes(tree.path("pics")))), tree.path("pics"));
    }

    void joinPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        QTest::newRow("root") << "/"
                              << "/Logo.bmp";
        QTest::newRow("subfolder") << "/home/pics"
                                   << "/home/pics/Logo.bmp";
    }
    void joinPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QCOMPARE(::joinPath(folder.toUtf8(), "Logo.bmp"), joined.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestFolderIo)
#include "tst_folderio.moc"
