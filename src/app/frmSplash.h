#pragma once

#include <QSplashScreen>

// The picture shown for two seconds while the program starts.
class frmSplash : public QSplashScreen {
    Q_OBJECT
public:
    frmSplash();

    // The program's own picture, 5220 x 5055 twips.
    static QPixmap picture();
};
