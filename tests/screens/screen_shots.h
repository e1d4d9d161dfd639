#pragma once

// Shared by the screen tours: where the PNGs go, one shot of the whole screen, and the small steps the
// tours take in the archive pane.

#include "browser/archive_view_controller.h"
#include "model/memory_settings_store.h"
#include "model/settings_store.h"
#include "operations/operations_startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace screens {

inline QString& outputFolder()
{
    static QString folder;
    return folder;
}

// Takes the folder from the command line; false (usage) without one.
inline bool setOutputFolder(int argc, char* argv[])
{
    if (argc < 2)
        return false;
    outputFolder() = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputFolder());
    return true;
}

// What a tour over the whole window sets up first, once its QApplication exists: the application's name,
// the folder for the PNGs, the settings in memory and the operations manager. False (usage) without a
// folder.
inline bool startWindowTour(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Brambole"));
    if (!setOutputFolder(argc, argv))
        return false;
    setSettingsStore(std::make_unique<MemorySettingsStore>());
    initOperations();
    return true;
}

// Lets the screen settle, then saves it as NAME.png and says so.
inline void shoot(const char* name)
{
    QTest::qWait(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    shot.save(outputFolder() + u'/' + QLatin1String(name) + QStringLiteral(".png"));
    std::printf("%s\n", name);
    std::fflush(stdout);
}

inline void writeFile(const QString& path, const QByteArray& data = "Some text to look at.\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// The pane's top-level row of that name; invalid when there is none.
inline QModelIndex rowNamed(ArchiveViewController* pane, const QString& name)
{
    for (int r = 0; r < pane->m_model->rowCount(); ++r)
        if (pane->m_model->index(r, 0).data().toString() == name)
            return pane->m_model->index(r, 0);
    return {};
}

// Makes the row the only selection, with the outline focused, as a click does.
inline void select(ArchiveViewController* pane, const QString& name)
{
    QTreeView* table = pane->m_ctrlArchiveTable;
    table->setFocus();
    table->selectionModel()->setCurrentIndex(rowNamed(pane, name),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Waits up to ten seconds for the condition.
inline void waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 100 && !condition(); ++i)
        QTest::qWait(100);
}

// The alert on screen; null when none is shown.
inline QMessageBox* alertUp()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

}  // namespace screens
