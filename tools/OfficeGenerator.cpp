/*
 * Builds a sample company database for measuring: a fresh template file, company parameters
 * written by SQL, then partners, articles, tariffs and invoices created through the business
 * objects. genereaza drives the run in a fixed order: parameters and session first, then families
 * and articles, tariffs, partners, and at last the invoice loop, each stage in its own
 * transaction. Every random choice comes from one seeded generator in a fixed order of draws, so
 * moving, adding or removing a draw changes every office generated after it. notaDinCerere makes
 * the transfer-request kind of note, and the loop makes the directly typed kind.
 */
#include "OfficeGenerator.h"

#include "Connection.h"
#include "Module1Params.h"
#include "Session.h"
#include "SessionDatabase.h"
#include "TemplateDb.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLArticole.h"
#include "cBLLCerereTransfer.h"
#include "cBLLCerereTransferDetalii.h"
#include "cBLLComandaImport.h"
#include "cBLLFacturaImport.h"
#include "cBLLFamArticole.h"
#include "cBLLNotaCalculatie.h"
#include "cBLLTarif.h"
#include "cBLLTerti.h"

#include <QFileInfo>
#include <random>

namespace OfficeGenerator {

namespace {

// Work is committed in batches: a commit per document would spend the run waiting on the disk.
constexpr int kBatch = 200;

// Turns a failed business result into a TvError carrying the step name and the result's own
// message, so the run stops at the first failure.
void refuz(const BllResult &r, const char *what)
{
    if (!r)
        throw TvError(-1, QStringLiteral("%1: %2").arg(QLatin1String(what), r.message));
}

// The same for calls that return only a bool: the error has just the step name, since there is no
// message to pass on.
void cere(bool ok, const char *what)
{
    if (!ok)
        throw TvError(-1, QStringLiteral("%1 a esuat").arg(QLatin1String(what)));
}

// Writes the company parameters straight into the tables: client and VAT accounts, the sales
// journal VZ, euro as currency, and the dates of the fiscal year.
void parametri(const Connection &c)
{
    c.execute(QStringLiteral(
        "UPDATE KO_PAR SET Client = '4111', CONTCLIENTI = '4111', TVAVanzare = '4427', ContPlataBeneficiar = '462', "
        "JURFACCLI = 'VZ', StornareNegru = 0, Deviza = 'EUR', DataIN = '2026-01-01', DataSN = '2026-12-31', "
        "DataIC = '2026-01-01 00:00:00', DataSC = '2026-12-31 00:00:00', DenDepozitare = 'Depozitare marfa', "
        "DenComision = 'Comision vamal', DenManipulare = 'Manipulare marfa', DenAsistenta = 'Asistenta vamala', "
        "DenManipAnterioare = 'Manipulari anterioare', DenIntocmireDVI = 'Intocmire DVI', HDProcentComision = 0"));
    // Gives each fixed item its own revenue account by appending its key to 704, so item 3 books
    // to 7043.
    c.execute(QStringLiteral("UPDATE CV_ArticoleFixeConturi SET Cont = '704' || ID_ArticolFix"));
    // ON CONFLICT DO NOTHING keeps any journal or currency row that the template already holds, so
    // these inserts do not fail on a duplicate.
    c.execute(QStringLiteral("INSERT INTO KO_JUR (COD, TITLU, TIP) VALUES ('VZ', 'Vanzari', 'V'), ('VS', 'Vanzari servicii', 'V') "
                             "ON CONFLICT DO NOTHING"));
    c.execute(QStringLiteral("INSERT INTO KO_VAL (COD, TITLU) VALUES ('EUR', 'EURO') ON CONFLICT DO NOTHING"));
    // The office bills at 19 %: its invoice window must offer that rate, or no invoice saves.
    c.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) SELECT (SELECT coalesce(max(COD), 0) + 1 FROM KO_COTE), "
                             "'4427', 19 WHERE NOT EXISTS (SELECT 1 FROM KO_COTE WHERE PROCENT = 19)"));
}

// A transfer request by air with one consignment line for the client, the import order made
// from the line, its customs declaration recorded, and the order's note; returns the note's key.
qint32 notaDinCerere(qint32 client, qint32 agent, qint32 tarif, const QDate &data, int nr)
{
    // The dates run backwards from the invoice date: request 12 days before, order 10, declaration
    // 2, note 1, so each step is dated after the one it comes from.
    cBLLCerereTransfer cerere;
    cerere.setData(data.addDays(-12));
    cerere.setID_Intermediar(Value(agent));
    cerere.setIsAer(true);
    cerere.setNrJrVama(QStringLiteral("JV%1").arg(nr));
    refuz(cerere.Save(), "cerere de transfer");
    UpdatableRecordset linii = cerere.getCTDetalii(cerere.Pk());
    linii.addNew();
    // Values vary with nr so the lines differ: for nr 1503 the value is 2500 + 503 = 3003 and the
    // weight is 150 + 103 = 253; only odd nr carry an intermediary value.
    const QList<std::pair<const char *, Value>> valori = {
        {"ID_CTAntet", Value(cerere.Pk())}, {"Expeditor", Value(QStringLiteral("Expeditor aerian"))},
        {"ID_Beneficiar", Value(client)}, {"ID_TipMarfa", Value(1)}, {"NrDocTransport", Value(QStringLiteral("AWB-%1").arg(nr))},
        {"Valoare", Value(2500.0 + nr % 1000)}, {"ID_DevizaBeneficiar", Value(QStringLiteral("EUR"))}, {"NrColete", Value(3)},
        {"Greutate", Value(150.0 + nr % 700)}, {"ValoareIntermediar", Value(nr % 2 ? 120.0 : 0.0)},
        {"DataExpirare", Value(data.addDays(-5))}};
    for (const auto &[column, value] : valori)
        linii.setValue(QLatin1String(column), value);
    linii.update();
    // GenerareComanda reads the line through the lambda, so it sees the values just saved on
    // linii, which must stay alive until the call returns.
    refuz(cBLLCerereTransferDetalii::GenerareComanda([&linii](const QString &column) { return linii.value(column); },
                                                     data.addDays(-10), gUserName),
          "comanda din cerere");
    cBLLComandaImport comanda;
    // The generated order is found again by the request key read from the line, then given the
    // agent and a declaration, which GenerareComanda does not set.
    comanda.getComandaByCriteria(QStringLiteral("ID_CerereTransfer = ?"), {linii.value(QStringLiteral("ID_CerereTransfer"))});
    comanda.setID_Agent(agent);
    comanda.setNrDVI(QStringLiteral("DVI-CT%1").arg(nr));
    comanda.setDataDVI(data.addDays(-2));
    cere(comanda.Update(), "comanda din cerere");
    cBLLNotaCalculatie nota;
    nota.setID_Tarif(tarif);
    cere(nota.AddFromComanda(comanda.Pk(), data.addDays(-1), false), "nota de calculatie");
    return nota.Pk();
}

}

// Sets the connection, database name and user globals, then loads the company parameters as a
// login would; it can also be called alone on an existing database.
void sesiune(const QString &path)
{
    gConnectionString = Connection::makeConnectionString(path);
    gNumeBD = QFileInfo(path).fileName();
    gUserName = QStringLiteral("ADMIN");
    Module1::InitParaSoc();
}

void genereaza(const QString &path, const Options &o, const Progress &progress)
{
    // The template must be created before the connection is opened, and parametri runs before
    // sesiune, so the parameters sesiune loads are the ones just written.
    TemplateDb::create(path);
    // An office is a company of its own: one copied over another's file is told from it.
    SessionDatabase::stampCreation(path);
    gConnectionString = Connection::makeConnectionString(path);
    const Connection c = Connection::open(path);
    parametri(c);
    sesiune(path);
    // intre draws uniformly from a to b, both included.
    std::mt19937 rng(o.seed);
    const auto intre = [&rng](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };

    // Families and articles.
    QStringList articole;
    {
        Transaction t;
        // Three families of ten articles, 30 in all, coded family digit plus two-digit index:
        // family 1, index 5 gives S105. Only the first family gets the VS journal, and the tenth
        // article of each family is at zero VAT.
        for (int f = 0; f < 3; ++f) {
            qint32 cod = 0;
            refuz(cBLLFamArticole::Adauga(QStringLiteral("Servicii %1").arg(f + 1), QStringLiteral("704"),
                                          f == 0 ? QStringLiteral("VS") : QString(), &cod),
                  "familie");
            for (int a = 0; a < 10; ++a) {
                ArticolDetaliu d;
                d.CODART = QStringLiteral("S%1%2").arg(f + 1).arg(a, 2, 10, QLatin1Char('0'));
                d.DENART = QStringLiteral("Serviciu %1.%2").arg(f + 1).arg(a + 1);
                d.FAMART = QString::number(cod);
                d.UM = QStringLiteral("BUC");
                d.COTATVA = a == 9 ? QStringLiteral("0") : QStringLiteral("19");
                refuz(cBLLArticole::AdaugaArticol(d), "articol");
                articole.append(d.CODART);
            }
        }
        t.commit();
    }

    // Tariffs, their fixed items priced as the tariff window would.
    QList<qint32> tarife;
    {
        Transaction t;
        // Each of the five tariffs is saved first, so that its fixed-item rows exist and can be
        // priced.
        for (int i = 0; i < 5; ++i) {
            cBLLTarif tarif;
            tarif.setObservatii(QStringLiteral("Tarif %1").arg(i + 1));
            tarif.setDataInceput(QDate(2026, 1, 1));
            tarif.setIsPublic(true);
            tarif.setUserName(gUserName);
            cere(tarif.Add(), "tarif");
            UpdatableRecordset fixe = tarif.GetArticoleFixe();
            for (fixe.moveFirst(); !fixe.eof(); fixe.moveNext()) {
                // The item key indexes the seven-entry tables below, so it must lie in 0 to 6.
                // Prices grow with i: for i = 2, item 0 costs 0.15, item 4 costs 70 and item 6
                // costs 60.
                const int item = fixe.value(QStringLiteral("ID_ArticolFix")).toInt();
                // Storage and handling by weight, free days, commission percent, declarations, assistance.
                const double tarifItem[7] = {0.05 * (i + 1), 0.02, 0, 0, 60.0 + 5 * i, 15, 40.0 + 10 * i};
                const double cantMax[7] = {100, 0, 3.0 + i, 3, 0, 0, 0};
                const double standard[7] = {25, 30.0 + 5 * i, 0, 0, 0, 0, 0};
                fixe.setValue(QStringLiteral("Tarif"), Value(tarifItem[item]));
                // Item 2 takes 2.5 + i instead of its table entry of 3 + i.
                fixe.setValue(QStringLiteral("CantMax"), Value(item == 2 ? 2.5 + i : cantMax[item]));
                fixe.setValue(QStringLiteral("PretStandard"), Value(standard[item]));
                fixe.setValue(QStringLiteral("InValuta"), Value(false));
                fixe.update();
            }
            tarife.append(tarif.ID());
        }
        t.commit();
    }

    // Clients (each with a default tariff) and agents.
    QList<qint32> clienti;
    qint32 agent = 0;
    {
        Transaction t;
        // One client per 50 invoices, at least 20: 1000 invoices give 20 clients, 5000 give 100.
        // The loop runs to n inclusive, and its last partner is the customs agent rather than a
        // client.
        const int n = qMax(20, o.invoices / 50);
        for (int i = 0; i <= n; ++i) {
            TertDetaliu d;
            d.Campuri[1] = i == n ? QStringLiteral("Agent Vamal SRL") : QStringLiteral("Client %1 SRL").arg(i + 1, 5, 10, QLatin1Char('0'));
            d.Campuri[2] = QStringLiteral("C");
            d.Campuri[3] = QStringLiteral("RO%1").arg(1000000 + i);
            // Default tariffs go round the five in turn, and one partner in three, those with i
            // divisible by 3, does not pay VAT.
            d.ID_Tarif = Value(tarife[i % tarife.size()]);
            d.PlatesteTVA = i % 3 != 0;
            qint32 cod = 0;
            refuz(cBLLTerti::Adauga(d, &cod), "partener");
            if (i == n)
                agent = cod;
            else
                clienti.append(cod);
        }
        // Three goods types, matching the 1 to 3 range the import orders draw from later.
        c.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile'), ('Electronice'), ('Alimente')"));
        t.commit();
    }

    // Orders, notes and invoices, a batch of invoices per transaction.
    int facturi = 0;
    int postate = 0;
    // Each outer pass commits up to kBatch invoices: 1000 invoices take five transactions of 200,
    // and 450 take 200, 200 and 50.
    while (facturi < o.invoices) {
        Transaction t;
        for (int b = 0; b < kBatch && facturi < o.invoices; ++b, ++facturi) {
            const qint32 client = clienti[intre(0, int(clienti.size()) - 1)];
            // The tariff comes from the client's key modulo the tariff count, not from the default
            // tariff stored on the partner.
            const qint32 tarif = tarife[size_t(client) % size_t(tarife.size())];
            // Dates spread evenly over 350 days from 5 January: invoice 500 of 1000 is dated 175
            // days later. qMax avoids a division by zero.
            const QDate data = QDate(2026, 1, 5).addDays(facturi * 350 / qMax(1, o.invoices));
            QList<qint32> note;
            // One draw in three gives a second note on the same invoice.
            const int nrNote = intre(1, 3) == 3 ? 2 : 1;
            for (int k = 0; k < nrNote; ++k) {
                // One order in three arrives by air on a transfer request, whose line makes it.
                if (k == 0 && facturi % 3 == 0) {
                    note.append(notaDinCerere(client, agent, tarif, data, facturi));
                    continue;
                }
                cBLLComandaImport comanda;
                comanda.setUserName(gUserName);
                comanda.setAgent(gUserName);
                comanda.setDataIntrare(data.addDays(-intre(2, 12)));
                comanda.setID_Deviza(QStringLiteral("EUR"));
                comanda.setExpeditor(QStringLiteral("Expeditor %1").arg(intre(1, 40)));
                comanda.setGreutate(float(intre(20, 4000)));
                comanda.setID_Beneficiar(client);
                comanda.setID_TipMarfa(intre(1, 3));
                comanda.setNrColete(qint16(intre(1, 30)));
                comanda.setValoare(intre(500, 50000));
                // With at most two notes per invoice, facturi * 3 + k never repeats a declaration
                // number.
                comanda.setNrDVI(QStringLiteral("DVI%1").arg(facturi * 3 + k));
                comanda.setDataDVI(data.addDays(-1));
                comanda.setID_Agent(agent);
                if (intre(1, 4) == 1)
                    comanda.setValoareIntermediar(Currency::fromInt(intre(50, 400)));
                cere(comanda.Add(true), "comanda");

                cBLLNotaCalculatie nota;
                nota.setID_Tarif(tarif);
                cere(nota.AddFromComanda(comanda.Pk(), data.addDays(-1), false), "nota de calculatie");
                nota.setNrArticoleDVI(qint16(intre(1, 9)));
                cere(nota.Articole2DVI(), "DVI");
                // The commission is 0, 250, 500, 750 or 1000.
                nota.setComision(Currency::fromInt(intre(0, 4) * 250));
                cere(nota.Update(), "nota de calculatie");
                UpdatableRecordset linii = nota.GetArticole();
                // Between zero and three extra article lines, each of quantity one, so the total
                // equals the price.
                for (int a = intre(0, 3); a > 0; --a) {
                    const QString cod = articole[intre(0, int(articole.size()) - 1)];
                    const double pret = intre(20, 900);
                    linii.addNew();
                    linii.setValue(QStringLiteral("ID_NotaCalculatie"), Value(nota.Pk()));
                    linii.setValue(QStringLiteral("ID_Articol"), Value(cod));
                    linii.setValue(QStringLiteral("Articol"), Value(QStringLiteral("Serviciu ") + cod));
                    linii.setValue(QStringLiteral("Cant"), Value(1.0));
                    linii.setValue(QStringLiteral("Pret"), Value(pret));
                    linii.setValue(QStringLiteral("PretTotal"), Value(pret));
                    linii.setValue(QStringLiteral("HDDeviza"), Value(false));
                    linii.update();
                }
                note.append(nota.Pk());
            }

            // The invoice is added first, then the notes are attached and it is updated, because
            // attaching needs the invoice's key.
            cBLLFacturaImport f;
            f.Reset();
            f.setNr(QString::number(facturi + 1));
            f.setData(data);
            f.setDataScadenta(data.addMonths(1));
            f.setID_Client(client);
            f.setID_Tarif(tarif);
            f.setCotaTVA(19);
            // The notes are in the company's currency (euro): so is the invoice, at the day's rate.
            f.setID_Deviza(gDeviza);
            // The rate is drawn between 4.900 and 5.100, and four invoices in five are marked as
            // import.
            f.setCurs(Value(4.9 + intre(0, 200) / 1000.0));
            f.setIsImport(intre(1, 5) != 1);
            f.setIsStorno(false);
            f.setObservatii(QStringLiteral("Import %1").arg(facturi + 1));
            cere(f.Add(), "factura");
            for (qint32 id : note)
                cere(f.AddNotaCalculatie(id), "nota pe factura");
            cere(f.Update(), "factura");
            // Only posted invoices count towards the storno: with stornoEvery 20, the 20th, 40th
            // and later posted invoices are reversed, and with posting off none are.
            if (o.post) {
                cere(f.AddNoteContabile(), "validarea facturii");
                ++postate;
                if (o.stornoEvery > 0 && postate % o.stornoEvery == 0)
                    cere(f.Stornare(), "stornarea facturii");
            }
            // Progress is reported after each invoice, before the batch commits, so a later
            // failure can still roll back invoices already reported.
            if (progress)
                progress(facturi + 1, o.invoices);
        }
        t.commit();
    }
}

}
