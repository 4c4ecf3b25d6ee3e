#include "cBLLCerereTransferDetalii.h"

#include "Connection.h"
#include "MessagePresenter.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLComandaImport.h"

#include <limits>

namespace cBLLCerereTransferDetalii {

namespace {

const QString kWhere = QStringLiteral("Form frmCerereTransfer");

bool isBlank(const Value &v)
{
    return v.isNull() || v.isEmpty() || (v.isString() && v.toString().trimmed().isEmpty());
}

bool isMissing(const Value &v)
{
    if (isBlank(v))
        return true;
    if (v.isNumeric())
        return v.toDouble() == 0;
    return false;
}

// The column, its caption and whether air and road requests report it.
struct Regula {
    const char *column;
    const char *caption;
    bool aer;
    bool auto_;
};

const Regula kReguli[] = {
    {"Expeditor", "Expeditor", true, true},
    {"ID_Beneficiar", "Beneficiar", true, true},
    {"Beneficiar", "Beneficiar", true, true},
    {"ID_TipMarfa", "Tip Marfa", true, true},
    {"NrDocTransport", "Nr. Document Transport", true, false},
    {"ID_DevizaBeneficiar", "Deviza", true, false},
    {"NrColete", "Nr. Col.", true, true},
    {"Greutate", "Kg.", true, true},
    {"DataExpirare", "DataExpirare", true, true},
    {"MANIPULARETERT", "MANIPULARETERT", true, false},
};

double numar(const Value &v)
{
    if (isBlank(v))
        return 0;
    if (v.isNumeric())
        return v.toDouble();
    double x = 0;
    VbMath::parseLocaleNumber(v.toString(), &x);
    return x;
}

}

QString VerificaNumeric(const QString &column, const Value &value)
{
    static const QStringList numeric = {QStringLiteral("GREUTATE"), QStringLiteral("VALOARE"),
                                        QStringLiteral("VALOAREINTERMEDIAR"), QStringLiteral("NRCOLETE")};
    if (!numeric.contains(column.toUpper()))
        return QString();
    const bool ok = value.isNumeric() || (value.isString() && VbMath::isNumericText(value.toString()));
    return ok ? QString() : QStringLiteral("Trebuie sa introduceti o valoare numerica!");
}

Value ValoareIntermediarInitiala(const Value &current, bool isAer)
{
    if (!isAer && isBlank(current))
        return Value(Currency());
    return current;
}

QString Validare(const Linie &line, bool isAer)
{
    QStringList missing;
    for (const Regula &r : kReguli) {
        if (!(isAer ? r.aer : r.auto_))
            continue;
        if (isMissing(line(QString::fromLatin1(r.column))))
            missing << QString::fromLatin1(r.caption);
    }
    return missing.join(QStringLiteral(", "));
}

BllResult VerificaGenerare(const Linie &line)
{
    if (isBlank(line(QStringLiteral("ID_CerereTransfer"))))
        return BllResult::refused(QStringLiteral("Linia nu este salvata inca; nu s-a generat comanda!"), vbInformation);
    if (isBlank(line(QStringLiteral("ID_DevizaBeneficiar"))))
        return BllResult::refused(QStringLiteral("Linia nu are deviza bunurilor; nu s-a generat comanda!"), vbExclamation);
    const double colete = numar(line(QStringLiteral("NrColete")));
    if (colete < 1 || colete > std::numeric_limits<qint16>::max() || colete != VbMath::Int(colete))
        return BllResult::refused(QStringLiteral("Nr. Col. trebuie sa fie un numar intreg intre 1 si 32767; nu s-a generat comanda!"),
                                  vbExclamation);
    return BllResult::done();
}

BllResult GenerareComanda(const Linie &line, const QDate &dataIntrare, const QString &user)
{
    if (BllResult check = VerificaGenerare(line); !check)
        return check;
    const Value key = line(QStringLiteral("ID_CerereTransfer"));
    const Value deviza = line(QStringLiteral("ID_DevizaBeneficiar"));
    const double colete = numar(line(QStringLiteral("NrColete")));
    int step = 10;
    try {
        cBLLComandaImport comanda;
        comanda.setUserName(user);
        comanda.setAgent(user);
        comanda.setDataDVI(QDate());
        comanda.setNrDVI(QString());
        comanda.setDataIntrare(dataIntrare);
        comanda.setExpeditor(isBlank(line(QStringLiteral("Expeditor"))) ? QString() : line(QStringLiteral("Expeditor")).toString());
        comanda.setGreutate(float(numar(line(QStringLiteral("Greutate")))));
        comanda.setID_Beneficiar(VbMath::CLng(numar(line(QStringLiteral("ID_Beneficiar")))));
        comanda.setID_CerereTransfer(key.toInt());
        comanda.setID_TipMarfa(VbMath::CLng(numar(line(QStringLiteral("ID_TipMarfa")))));
        comanda.setIntrareDirecta(false);
        comanda.setNrColete(qint16(colete));
        comanda.setValoare(numar(line(QStringLiteral("Valoare"))));
        comanda.setID_Deviza(deviza.toString());
        comanda.setValoareIntermediar(Currency::fromDouble(numar(line(QStringLiteral("ValoareIntermediar")))));
        const Value devizaInt = line(QStringLiteral("ID_DevizaIntermediar"));
        comanda.setID_DevizaIntermediar(isBlank(devizaInt) ? Value::null() : devizaInt);
        // An absurd weight or value is refused before the write, so no box comes up inside it.
        if (const QString refuz = comanda.RefuzValori(); !refuz.isEmpty())
            return BllResult::refused(refuz, vbExclamation);
        step = 20;
        // The check and the insert stand under one write lock: no other workstation can turn the
        // same line into an order between them.
        Transaction t;
        const Value orders = t.connection().scalar(
            QStringLiteral("SELECT count(*) FROM CV_Comanda_Import WHERE ID_CerereTransfer = ?"), {key});
        if (orders.toInt() != 0) {
            t.rollback();
            return BllResult::refused(QStringLiteral("Linia are deja o comanda de import; nu s-a generat alta comanda!"),
                                      vbInformation);
        }
        step = 30;
        if (!comanda.Add(true))
            return BllResult::refused(QString());
        step = 40;
        t.commit();
        return BllResult::done();
    } catch (const std::exception &e) {
        if (ErrorReport::isUniqueViolation(e))
            return BllResult::refused(QStringLiteral("Linia are deja o comanda de import; nu s-a generat alta comanda!"),
                                      vbInformation);
        ErrorReport::report(e, QStringLiteral("cmdGenComanda_Click"), kWhere, step);
        return BllResult::refused(QString());
    }
}

}
