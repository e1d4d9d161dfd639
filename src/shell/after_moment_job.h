#pragma once

#include <functional>

class QObject;

// What the user starts from the toolbar or the menus while a job of a moment runs (an entry read for the
// preview, whose progress sheet has not come up yet) waits for that job to end instead of meeting the
// engine's refusal: the user cannot know of that job, and the click was aimed at the action. An action
// asked for while a job's sheet is on screen goes ahead at once and the launcher's refusal tells that a
// job runs; one that was already waiting when the sheet came up waits on for its job.
// GUI thread; nothing runs once `context` is gone.
void runAfterMomentJob(QObject* context, std::function<void()> act);
