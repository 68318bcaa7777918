#include "files/ui/tfrmshell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// The picker over a folder of three subfolders; each use is driven with real events while its
// modal loop runs.
class FolderPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"alfa", "beta", "gamma"})
            ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(name)));
    }

    QString Folder(const char* name) const { return QDir(root.path()).filePath(QString::fromLatin1(name)); }

    // Opens the picker and, once it shows, does `act`; a picker that act leaves open is closed
    // after a while, so a failing case cannot hang.
    QString Use(const std::function<void()>& act)
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &picker, &QDialog::reject);
        QTimer::singleShot(0, &picker, [this, act, &guard] {
            guard.start(10000);
            if (QTest::qWaitForWindowExposed(&picker))
                act();
        });
        return picker.Choose(QStringLiteral("Cifrare cartella"), QStringLiteral("Ok"), QStringLiteral("Chiudi"));
    }

    QPushButton* Button(const char* name) { return picker.findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The place of folder in the tree once the tree shows it and has stopped filling in around it.
    QPoint Place(const QString& folder)
    {
        QTreeView* tree = picker.Tree();
        const QPersistentModelIndex index = static_cast<QFileSystemModel*>(tree->model())->index(folder);
        QRect last;
        for (int i = 0, still = 0; i < 400 && still < 10; ++i) {
            tree->scrollTo(index);
            QTest::qWait(20);
            const QRect now = tree->visualRect(index);
            still = now == last && tree->viewport()->rect().contains(now.center()) ? still + 1 : 0;
            last = now;
        }
        return last.center();
    }

    void Click(const QString& folder)
    {
        QTest::mouseClick(picker.Tree()->viewport(), Qt::LeftButton, {}, Place(folder));
    }

    QTemporaryDir root;
    TFrmShell picker;
};

TEST_F(FolderPicker, NoFolderIsChosenForTheUser)
{
    // The first use selects nothing: Ok at once answers no folder, though the tree has the
    // focus (and so a current item).
    QString selectedAtShow = QStringLiteral("?");
    EXPECT_TRUE(Use([&] {
                    selectedAtShow = picker.Selected();
                    QTest::mouseClick(Button("SbOk"), Qt::LeftButton);
                })
                    .isEmpty());
    EXPECT_EQ(selectedAtShow, QString());
    EXPECT_TRUE(Use([&] { QTest::keyClick(picker.Tree(), Qt::Key_Return); }).isEmpty());

    // A folder clicked and confirmed is answered. The next use starts again at the root with
    // nothing selected, so Enter at once answers none: never the folder chosen before.
    EXPECT_EQ(Use([&] {
                  Click(Folder("beta"));
                  QTest::mouseClick(Button("SbOk"), Qt::LeftButton);
              }),
              Folder("beta"));
    bool openAtShow = true;
    int scrolledAtShow = -1;
    const auto look = [&] {
        selectedAtShow = picker.Selected();
        QTreeView* tree = picker.Tree();
        openAtShow = tree->isExpanded(static_cast<QFileSystemModel*>(tree->model())->index(root.path()));
        scrolledAtShow = tree->verticalScrollBar()->value();
    };
    EXPECT_EQ(Use([&] {
                  look();
                  QTest::keyClick(picker.Tree(), Qt::Key_Return);
              }),
              QString());
    EXPECT_EQ(selectedAtShow, QString());
    EXPECT_FALSE(openAtShow);
    EXPECT_EQ(scrolledAtShow, 0);

    // Closed without Ok: nothing answered, and the next use starts at the root again.
    EXPECT_TRUE(Use([&] {
                    Click(Folder("gamma"));
                    QTest::mouseClick(Button("SbClose"), Qt::LeftButton);
                })
                    .isEmpty());
    EXPECT_EQ(Use([&] {
                  look();
                  QTest::mouseClick(Button("SbOk"), Qt::LeftButton);
              }),
              QString());
    EXPECT_EQ(selectedAtShow, QString());
    EXPECT_FALSE(openAtShow);
}

TEST_F(FolderPicker, EnterAndDoubleClickActAsOk)
{
    EXPECT_EQ(Use([&] {
                  Click(Folder("alfa"));
                  QTest::keyClick(picker.Tree(), Qt::Key_Return);
              }),
              Folder("alfa"));
    EXPECT_EQ(Use([&] {
                  const QPoint at = Place(Folder("gamma"));
                  QTest::mouseClick(picker.Tree()->viewport(), Qt::LeftButton, {}, at);
                  QTest::mouseDClick(picker.Tree()->viewport(), Qt::LeftButton, {}, at);
              }),
              Folder("gamma"));
    EXPECT_EQ(picker.LastChosen(), Folder("gamma"));

    // NORVELLA_SCREENSHOT=file.png (on a real display) takes a picture of the screen as the
    // picker opens again.
    if (const QString shot = qEnvironmentVariable("NORVELLA_SCREENSHOT"); !shot.isEmpty()) {
        Use([&] {
            (void)Place(Folder("alfa")); // the tree filled in
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            picker.reject();
        });
    }
}

} // namespace
