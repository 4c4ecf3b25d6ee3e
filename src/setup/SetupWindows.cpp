/*
 * Registers the setup area's windows with WindowRegistry, each under its object name and caption.
 * Nine of them get a plain factory from WindowRegistry::plain. The user picker instead gets a
 * factory of its own that copies the user's choice onto an object given by the opener.
 */
#include "SetupWindows.h"

#include "WindowRegistry.h"

#include <QPointer>
#include "frmCoteTVA.h"
#include "frmMagazii.h"
#include "frmParamSoc.h"
#include "frmSelUser.h"
#include "frmSocietati.h"
#include "frmTari.h"
#include "frmTipMarfa.h"
#include "frmUtilizatori.h"
#include "frmValute.h"
#include "frmVama.h"

namespace SetupWindows {

void registerWindows(WindowRegistry &r)
{
    r.addWindow(QStringLiteral("frmSocietati"), QStringLiteral("Lista Societati"), WindowRegistry::plain<frmSocietati>());
    r.addWindow(QStringLiteral("frmParamSoc"), QStringLiteral("Parametri societate"), WindowRegistry::plain<frmParamSoc>());
    r.addWindow(QStringLiteral("frmUtilizatori"), QStringLiteral("Utilizatori"), WindowRegistry::plain<frmUtilizatori>());
    r.addWindow(QStringLiteral("frmMagazii"), QStringLiteral("Magazii"), WindowRegistry::plain<frmMagazii>());
    r.addWindow(QStringLiteral("frmTipMarfa"), QStringLiteral("Marfuri"), WindowRegistry::plain<frmTipMarfa>());
    r.addWindow(QStringLiteral("frmCoteTVA"), QStringLiteral("Cote TVA"), WindowRegistry::plain<frmCoteTVA>());
    r.addWindow(QStringLiteral("frmValute"), QStringLiteral("Valute"), WindowRegistry::plain<frmValute>());
    r.addWindow(QStringLiteral("frmVama"), QStringLiteral("Vama"), WindowRegistry::plain<frmVama>());
    r.addWindow(QStringLiteral("frmTari"), QStringLiteral("Tari"), WindowRegistry::plain<frmTari>());
    // Opened modally with "Rezultat" (a QObject of the opener): when it closes, that object's
    // properties OkPressed and UserName hold the choice.
    r.addWindow(QStringLiteral("frmSelUser"), QStringLiteral("Selectati utilizatorul"), [](const QVariantMap &args) {
        // A new dialog on every call; the factory only wires it and returns it.
        auto *w = new frmSelUser;
        // Without a "Rezultat" entry, or when it holds no QObject, the dialog is returned unwired.
        if (QObject *rezultat = args.value(QStringLiteral("Rezultat")).value<QObject *>()) {
            // The QPointer becomes null when the opener's object is destroyed before the dialog
            // ends, and then nothing is written.
            QPointer<QObject> target(rezultat);
            // finished is sent on both accept and reject, so both properties are written either
            // way and OkPressed tells the two apart; with w as context the connection ends with
            // the dialog.
            QObject::connect(w, &QDialog::finished, w, [w, target] {
                if (!target)
                    return;
                target->setProperty("OkPressed", w->OkPressed());
                target->setProperty("UserName", w->UserName());
            });
        }
        return w;
    });
}

}
