// SPDX-License-Identifier: MIT
#include "browserfixture.h"
#include "testapp.h"

#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "main/tform1.h"

#include <QTest>

// Checks that the browsing controls stay empty while the window is built and fill when it is first
// shown: files, then folders, then drives. Callbacks on the file list and the drive box note the
// order and how far the other controls were at that moment.
class TestBrowserStartup : public QObject {
    Q_OBJECT
private slots:
    void theListsReadTheStartFolderInOrderWhenTheWindowIsFirstShown()
    {
        FolderTree tree({"pics/a.bmp", "pics/b.bmp", "pics/sub/"});
        // Must come before the form and outlive it, so that the controls see the test's folder as
        // the current one.
        const auto cwd = currentFolderFor(tree.path("pics"));
        TForm1 form;
        QVERIFY(form.FileListBox1->Items().empty());
        QVERIFY(form.DirectoryListBox1->rows().empty());
        QCOMPARE(form.DriveComboBox1->count(), 0);

        QStringList order;
        size_t folderRowsWhenFilesRead = 0;
        int drivesWhenFilesRead = 0;
        size_t folderRowsWhenDrivesBuilt = 0;
        form.FileListBox1->setReadObserver([&](int entries) {
            // The folder holds two matching files; noting only the count of 1 enters "files" once.
            if (entries == 1) {
                order << QStringLiteral("files");
                folderRowsWhenFilesRead = form.DirectoryListBox1->rows().size();
                drivesWhenFilesRead = form.DriveComboBox1->count();
            }
        });
        form.DriveComboBox1->setVolumeSource([&] {
            order << QStringLiteral("drives");
            folderRowsWhenDrivesBuilt = form.DirectoryListBox1->rows().size();
            return mountedFileSystems();
        });
        int clicks = 0;
        form.FileListBox1->OnClick = [&clicks](QObject*) { ++clicks; };

        form.show();
        QCoreApplication::processEvents();

        QCOMPARE(order, QStringList({"files", "drives"}));
        // No folder rows yet, so the files were read before the folder list was built.
        QCOMPARE(folderRowsWhenFilesRead, size_t(0));
        QCOMPARE(drivesWhenFilesRead, 0);
        QVERIFY(folderRowsWhenDrivesBuilt > 0); // the folder list was built in between

        QCOMPARE(form.FileListBox1->Items().size(), size_t(2));
        QCOMPARE(form.FileListBox1->ItemIndex(), -1);
        // Filling the list selects nothing and must not count as a click.
        QCOMPARE(clicks, 0);
        QCOMPARE(pathText(form.DirectoryListBox1->Directory()), tree.path("pics"));
        QCOMPARE(form.DirectoryListBox1->rows().back().text, QStringLiteral("sub"));
        QVERIFY(form.DriveComboBox1->currentIndex() >= 0);
        QVERIFY(tree.path("pics").startsWith(pathText(form.DriveComboBox1->Drive())));
    }
};

OLVIRTA_TEST_MAIN(TestBrowserStartup)
#include "tst_browserstartup.moc"
