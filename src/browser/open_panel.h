#pragma once

#include <QFileDialog>

// An open panel that chooses several files and folders at once. Its accept button takes selected folders
// as they are instead of entering them (a double click still enters a folder); with files alone it is the
// plain dialog. It cannot make folders. The button keeps the prompt it was given, also while a folder is
// selected, where the plain dialog would relabel it "Open".
class OpenPanel : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenPanel(const QString& strPrompt, QWidget* parent = nullptr);

    void accept() override;

private:
    void keepPrompt();

    QString m_strPrompt;
};
