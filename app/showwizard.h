#pragma once

class QWidget;

// Puts the wizard's window on the screen the way the program starts it: the
// window at once, and what nothing in its first frame needs only once that
// frame has gone out: the program's icon and the cursors the control table
// names. Looking the icon up in the desktop's icon theme takes longer than
// building and painting the whole window, and a task bar can show the icon a
// moment later just as well; nobody can point at a picture before it is
// drawn, and its cursor is read and scaled at the scale of the screen the
// window opened on. On Windows the window goes where Windows puts a new
// window by default; Qt itself would centre it on its screen.
void showWizard(QWidget &window);
