#pragma once

#include "Connection.h"
#include "ListaSocietati.h"
#include "Session.h"
#include "StartupHooks.h"
#include "TestSupport.h"
#include "basUtilitiesIntretinere.h"
#include "frmLogin.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

// A databases folder with one company added to it, and a workstation's login into it through the
// login window: what the tests of workstations logged into a company start from.
namespace CompanyLogin {

// Makes the folder (the template, company 01 and the list) and adds the company of that code and
// name; returns the path of a backup of its database, or empty when the company was not added.
inline QString folderWithCompany(const QString &folder, const QString &cod, const QString &name)
{
    QDir().mkpath(folder);
    for (const char *file : {"Zelmar.mdb", "Zelmar01.mdb"})
        QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", QDir(folder).filePath(file));
    ListaSocietati::ensure(folder);
    gDenumireSocietateNoua = "00";
    Recordset list;
    if (!ListaSocietati::adauga(folder, cod, name, &list).ok)
        return QString();
    const QString saved = basUtilities::SalvareBazaDate(folder, ListaSocietati::numeFisier(cod), name);
    Connection::closeAll();
    return saved;
}

// Logs into the company of that code as admin through the login window, as a workstation process
// started on the folder does; the login's messages go to the presenter, which the caller keeps
// installed for what the session shows afterwards.
inline bool logIn(const QString &folder, const QString &cod)
{
    TestSupport::isolate();
    QSettings("ZELMAR", "Setari").setValue("DatabasesPath", folder);
    StartupHooks::setVersionCheck([](bool) {});
    frmLogin dlg;
    auto *grid = dlg.findChild<QTableView *>("TDBGrid1");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->index(r, c).data().toString() == cod)
                grid->setCurrentIndex(grid->model()->index(r, c));
    dlg.findChild<QLineEdit *>("txtUserName")->setText("admin");
    dlg.findChild<QLineEdit *>("txtPassword")->setText("admin");
    QTest::mouseClick(dlg.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    return dlg.OK();
}

}
