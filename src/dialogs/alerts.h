#pragma once

#include "dialogs/alert_kinds.h"

#include <QString>

class QWidget;
class QDialog;
class QMessageBox;

// The common one-button informational alerts. Texts arrive localized and are shown as plain text;
// the button reads "msg.ok". Sheet forms hang from the given window and return at once; modal forms
// stand over the given view and return when the user has dismissed them. GUI thread only.

// Title: the application's name. Both forms write the response to standard output when dismissed.
QMessageBox* globalPopupAlertMessageInSheetModal(QWidget* sheetWindow, const QString& strInfo);
QMessageBox* globalPopupAlertMessageInSheetModal(QWidget* sheetWindow, const QString& strMessageText,
                                                 const QString& strInformativeText);
QMessageBox* popupPromptInfoSheetModal(QWidget* sheetWindow, const QString& strTitle, const QString& strInfo);

void globalPopupAlertMessageInModel(QWidget* displayArea, const QString& strInfo);
void globalPopupAlertMessageInModel(QWidget* displayArea, const QString& strTitle, const QString& strInfo);

// Shows an alert that returns at once as a sheet of the window (deleted when closed). Such alerts come
// up together (one per failed archive of a job, a request handed over from another start, a failed
// open): each is modal to the whole application, the newest takes the keyboard, and when it closes the
// one under it takes the keyboard back.
void presentSheetAlert(QDialog* alert, QWidget* sheetWindow);

// Marks an alert that only tells something the user may read at leisure: nothing waits for its answer,
// and answerAwaited passes over it.
void markAsTellingOnly(QDialog* alert);
// Whether a modal window waits for the user's answer (a question, a dialog, an alert that holds
// something back): every modal window on screen counts but those marked as only telling. GUI thread.
bool answerAwaited();

// Sets the box's informative text, shown as it stands (never as markup, no links), wide enough to
// read as a line, under a bold headline.
void setPlainInformativeText(QMessageBox* alert, const QString& text);

// The application's name as alerts show it.
QString applicationDisplayName();
