#pragma once

class QWidget;

// Puts the wizard's window on the screen the way the program starts it: the
// window at once, and the program's icon only once the first frame has gone
// out. Looking the icon up in the desktop's icon theme takes longer than
// building and painting the whole window, and a task bar can show the icon a
// moment later just as well.
void showWizard(QWidget &window);
