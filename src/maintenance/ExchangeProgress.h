#pragma once

class QProgressBar;

// Shows how far a long export or import has come and lets the window repaint meanwhile; the
// clerk's clicks wait until it is over.
namespace ExchangeProgress {

void show(QProgressBar *bar, int promile);

}
