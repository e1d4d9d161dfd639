#pragma once

class QDialog;
class QWidget;

// Puts a top-level window where a sheet of the view would hang: its frame (with the window manager's
// title bar) centred horizontally over the view, its top edge on the view's top edge. The window keeps
// its size.
void placeOverView(QWidget* window, const QWidget* view);

// Centres a top-level window over another window (both by their frames). The window keeps its size.
void centreOverWindow(QWidget* window, const QWidget* over);

// Makes a dialog a sheet of a window, as dialogs of a desktop application are: a child of that window,
// modal to it alone, with a title bar that has a close button but no minimise or maximise button,
// centred over the window when it shows and moved along while the window moves (where the window
// system lets a program place its windows). Without a window the dialog is application-modal and
// placed by the window system. Call before showing the dialog.
void makeSheetOf(QDialog* dialog, QWidget* window);

// The window flags of a sheet: a dialog's title bar without minimise and maximise.
void setSheetTitleBar(QWidget* dialog);
