#pragma once

#include "BllResult.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"
#include "cBLLBase.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One transfer request, a row of CV_Cerere_Transfer: checks and saves its header (numbered by the
// year when its number is empty), deletes it, and gives the lists of the editor, the request list
// and the print. A line is consumed when an import order names it; a request is closed when it has
// lines and every one is consumed. Both marks are computed, never read from a stored column.
class cBLLCerereTransfer : public cBLLBase {
public:
    cBLLCerereTransfer();
    cBLLCerereTransfer(const cBLLCerereTransfer &) = delete;
    cBLLCerereTransfer &operator=(const cBLLCerereTransfer &) = delete;

    // ID_CerereTransferAntet of the request held; 0 for a new one.
    qint32 Pk() const { return m_Pk; }
    void setPk(qint32 v) { m_Pk = v; }
    // As typed; "" numbers the request when it is saved.
    QString Nr() const { return m_Nr; }
    void setNr(const QString &v) { m_Nr = v; }
    QDate Data() const { return m_Data; }
    void setData(const QDate &v) { m_Data = v; }
    QString NrJrVama() const { return m_NrJrVama; }
    void setNrJrVama(const QString &v) { m_NrJrVama = v; }
    // The intermediary's partner code; Null (or a text that is not a number) when none is chosen.
    Value ID_Intermediar() const { return m_ID_Intermediar; }
    void setID_Intermediar(const Value &v) { m_ID_Intermediar = v; }
    bool IsAer() const { return m_IsAer; }
    void setIsAer(bool v) { m_IsAer = v; }
    QString NrAuto() const { return m_NrAuto; }
    void setNrAuto(const QString &v) { m_NrAuto = v; }
    QString NrTir() const { return m_NrTir; }
    void setNrTir(const QString &v) { m_NrTir = v; }
    QString VamaIntrare() const { return m_VamaIntrare; }
    void setVamaIntrare(const QString &v) { m_VamaIntrare = v; }
    QString TaraExp() const { return m_TaraExp; }
    void setTaraExp(const QString &v) { m_TaraExp = v; }
    QString TaraTir() const { return m_TaraTir; }
    void setTaraTir(const QString &v) { m_TaraTir = v; }
    QString UserName() const { return m_UserName; }
    QDateTime DataValidare() const { return m_DataValidare; }

    // The header's refusal, in the order the user is asked: for a road request the first empty
    // road field (information, sent to that control), then a missing intermediary (warning).
    BllResult Validare() const;
    // Checks, then writes the request in one write transaction: inserted when Pk is 0, else
    // changed. An empty number becomes one more than the year's largest whole number (the request
    // itself not counted; undated requests number among themselves) before the one write, so two
    // workstations never get one number; a number beyond 32 bits is refused. An air request
    // stores no road fields. A change is refused when another workstation deleted the request or
    // saved it since Load (or the last save here). A refusal after an error has already been told
    // (empty text).
    BllResult Save();
    // Loads the request, remembered as the base of the next Save; false when there is none.
    // Errors reach the caller.
    bool Load(qint32 pk);
    // Whether any line of the request has an import order; false for none or after a reported error.
    bool HasComenzi() const;
    // Whether the request has any line. Errors reach the caller.
    bool HasLinii() const;
    // Refuses a request with import orders, asks, refuses one with lines, then deletes it; the
    // guards are checked again in the delete's transaction, where a request already deleted
    // elsewhere is refused. True when it was deleted; *renuntat tells a "No" to the question from a
    // refusal.
    bool Delete(bool *renuntat = nullptr);

    // The editor's list: the requests not closed, most recent first (the lines' key breaking ties).
    // None after a reported error.
    static Recordset getCereriDeschise();
    // The open lines of a request (no import order yet), in order of entry, for the lines grid;
    // with pk 0 none (an empty set on the same columns). A write is refused once the request is
    // deleted or no longer as this record loaded or last saved it (the lines belong to the
    // request it holds), a delete also once the line has become an import order.
    UpdatableRecordset getCTDetalii(qint32 pk) const;
    // The check a write computed from a line of the request runs inside its transaction (an order
    // generated from the line): TvError WriteRefused once the request is deleted or no longer as
    // this record loaded or last saved it.
    std::function<void(const Connection &)> caIncarcata() const;
    // The request list: every request with at least one consumed line, its intermediary's name
    // (Intermediar), its kind TIP ('AER'/'AUTO') and its closed mark Inchisa ('DA'/'NU', compared
    // case-blind), filtered by the condition on those names ('?' for each of params), most recent
    // first. None after a reported error.
    static Recordset getListaCereri(const QString &where = QString(), const QList<Value> &params = {});
    // The one-row query the request list's filter takes its fields from.
    static QString listaCereriFields();
    // The keys (ID_CTAntet) of the closed requests, as a subquery.
    static QString cereriInchiseSql();
    // All lines of a request with their mark INCHISA ('DA': an import order names the line), in
    // order of entry. None after a reported error.
    static Recordset getLiniiCerere(qint32 pk);
    // The print's request row: every column and the intermediary's name (Intermediar); with
    // doarDeschisa, none when the request is closed. None after a reported error.
    static Recordset getCererePrint(qint32 pk, bool doarDeschisa);
    // The pick lists of the editor: partners (Cod, Nume), kinds of goods (ID_TipMarfa, Denumire)
    // and currencies (COD) by name; with cuGol an empty row first, for choosing none. Countries
    // (den_tara) and customs offices (den_loc). None after a reported error.
    static Recordset Terti(bool cuGol = false);
    static Recordset TipuriMarfa(bool cuGol = false);
    static Recordset Valute(bool cuGol = false);
    static Recordset Tari();
    static Recordset Vame();

private:
    // The refusal that a request with orders or with lines gets; "" when neither.
    QString refuzStergere(const Connection &connection, bool linii) const;

    qint32 m_Pk = 0;
    QString m_Nr;
    QDate m_Data;
    QString m_NrJrVama;
    Value m_ID_Intermediar = Value::null();
    bool m_IsAer = true;
    QString m_NrAuto;
    QString m_NrTir;
    QString m_VamaIntrare;
    QString m_TaraExp;
    QString m_TaraTir;
    QString m_UserName;
    QDateTime m_DataValidare;
};
