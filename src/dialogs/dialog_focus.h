#pragma once

// A dialog that waits for the user's answer (an alert, a question, a panel) keeps the keyboard until it is
// dismissed. A modal window shown after it would stand in its way: the toolkit hands the focus that the
// window manager gives the dialog on to the newer modal window, and when that one closes first (a progress
// sheet of a short job), the focus is nowhere the keys can reach, so Return, Escape and Tab go unheard.
// What only shows how a job goes therefore waits for the answer. GUI thread only.

#include <functional>

class QObject;
class QWidget;

// True while a dialog that waits for an answer is on screen.
bool isAnsweringDialogShown();

// Runs `then` once no dialog that waits for an answer is on screen: at once when none is, else right after
// the last one is dismissed. Dropped when `context` goes first.
void afterAnsweringDialogs(QObject* context, std::function<void()> then);

// True while a menu is open (a toolbar button's, the menu bar's, a pane's context menu). A window that
// comes up then takes the menu away from under the pointer, and with it the choice the user is about
// to make: what only asks or shows (a job's password window, its progress sheet, a preview) waits for
// the menu to close.
bool isMenuOpen();

// True while a name is being typed in place (a row's name cell of any pane is open for typing). A window
// that came up then would take the keys meant for the name (Escape cancelling its job), and the name
// would be cut short: what only asks or shows (a job's password window, its progress sheet) waits for
// the name to be given.
bool isNameBeingTyped();
// Counts the editor as a name being typed for as long as it is on screen.
void noteNameTyping(QWidget* editor);
