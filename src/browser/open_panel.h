#pragma once

#include <QFileDialog>

// An open panel that chooses several files and folders at once. Its accept button takes selected folders
// as they are instead of entering them (a double click still enters a folder); with files alone it is the
// plain dialog. A folder path typed into the name field (it holds a "/" or starts with "~") is entered,
// not chosen, as in the desktop's own panels. It cannot make folders. The button keeps the prompt it was given, also while a folder is
// selected, where the plain dialog would relabel it "Open". Its list shows details in columns that fit
// their contents.
class OpenPanel : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenPanel(const QString& strPrompt, QWidget* parent = nullptr);

    void accept() override;

private:
    void keepPrompt();
    void fitColumns();
    // Enters the folder that the name field names by a path; false when it names none.
    bool enterTypedFolder();
    void choose(const QStringList& files);

    QString m_strPrompt;
};
