#pragma once

#include "dialogs/view_loading.h"

class QLineEdit;

// A small view with one field for a file name: the caller proposes a name before the view is shown and
// reads the edited name back afterwards. Nothing in the application opens it; whoever shows it decides
// when the name is final. The name is handed back exactly as typed, unchecked.
class SaveNameViewController : public LoadableView {
    Q_OBJECT
public:
    explicit SaveNameViewController(QWidget* parent = nullptr);

    // Reaches the field when the view loads, not later.
    void setFileName(const QString& strFileName) { m_strFileName = strFileName; }
    QString getFileName() const;

    QLineEdit* m_ctrlNameText;

protected:
    void viewDidLoad() override;

private:
    QString m_strFileName;
};
