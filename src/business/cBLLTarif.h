#pragma once

#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"
#include "cBLLBase.h"

#include <QDate>
#include <QString>
#include <functional>

class QObject;

// One tariff: its header row in CV_TARIF, and the seven fixed fee items and the article lines it
// gets when it is created. Add, Update and Delete report their own errors and return false.
class cBLLTarif : public cBLLBase {
public:
    cBLLTarif();
    cBLLTarif(const cBLLTarif &) = delete;
    cBLLTarif &operator=(const cBLLTarif &) = delete;

    QString UserName() const { return m_userName; }
    void setUserName(const QString &v) { m_userName = v; }
    // Null when no currency; an empty text stores Null.
    Value ID_Deviza() const { return m_deviza; }
    void setID_Deviza(const Value &v) { setProperty(QStringLiteral("ID_Deviza"), v); }
    bool IsPublic() const { return m_isPublic; }
    void setIsPublic(bool v) { m_isPublic = v; }
    // CV_TARIF.ID_Tarif; 0 while the object holds no tariff.
    qint32 ID() const { return m_id; }
    void setID(qint32 v) { m_id = v; }
    QDate DataInceput() const { return m_dataInceput; }
    void setDataInceput(const QDate &v) { m_dataInceput = v; }
    bool Inchis() const { return m_inchis; }
    void setInchis(bool v) { m_inchis = v; }
    QString Observatii() const { return m_observatii; }
    void setObservatii(const QString &v) { m_observatii = v; }

    // Inserts the header from the properties with its seven fixed rows (named from the company
    // parameters) and a zero line for every article, all in one transaction: on failure nothing
    // stays and ID keeps its value.
    bool Add();
    // Writes the properties into the tariff ID. Refused (with a message) when the stored tariff is
    // not public and belongs to another user than the session's, when it was deleted, or when
    // another workstation saved it since GetTarif (or the last save here).
    bool Update();
    // The current row into the properties (ID from ID_Tarif); errors are reported.
    void Recordset2Prop(const Recordset &recordset);
    // Loads the tariff; false, with nothing changed, when there is no such tariff. Errors reach
    // the caller.
    bool GetTarif(qint32 idTarif);
    // The header row as GetTarif last read it: what the window shows.
    const Recordset &Antet() const { return m_antet; }
    // Whether the stored tariff is still as this object loaded or last saved it and open to the
    // session user: false after a write refused because it changed, was deleted or locked
    // elsewhere, when the window must show it again as stored.
    bool CaIncarcat() const;
    // The tariffs, newest start first; the closed ones only with ShowAll. None when the query
    // failed (the user has been told).
    Recordset GetTarife(bool ShowAll = false) const;
    // The pick list of the partner, order and note windows: ID_Tarif and Observatii of the open
    // tariffs, by name. None when the query failed (the user has been told).
    static Recordset TarifeDeschise();
    // Deletes the tariff ID with its fixed rows and article lines, in one transaction; false for
    // ID 0, and refused like Update for another user's private tariff or a tariff already deleted.
    bool Delete();
    // The seven fixed rows and the article lines of tariff ID, written back as a grid edits them;
    // a write is refused (TvError 3027) while the tariff is closed to the session user. Errors
    // reach the caller.
    UpdatableRecordset GetArticoleFixe() const;
    UpdatableRecordset GetArticole() const;

    // Whether a tariff with these stored values is closed to the user: not public (Null counts as
    // public) and saved by someone else (names compared in upper case, Null as "").
    static bool BlocatPentru(const Value &isPublic, const Value &userName, const QString &user);

    // Gives each tariff (or only this one) a zero line for every article it lacks, closed tariffs
    // included; returns the number of lines added. Errors reach the caller.
    static int SincronizareTarife();
    int Sincronizare() const;

    // For the tariff print: the header row, and the article lines (of articles that still exist)
    // followed by the fixed items with their units. Errors reach the caller.
    Recordset ListareAntet() const;
    Recordset ListareLinii() const;

private:
    void AddArticoleTarif(const Connection &connection, qint32 idTarif) const;
    // The refusal text when the stored tariff is closed to the session user or no longer exists;
    // "" when it may be written.
    QString refuzBlocare(const Connection &connection) const;
    static QString refuzBlocare(const Connection &connection, qint32 id);
    UpdatableRecordset lockedLines(const QString &sql) const;
    // Runs the write in one transaction unless a refusal of refuzBlocare (or, for a wholeRow save,
    // a change made elsewhere since the load) stops it (said here, with no lock held); errors are
    // reported as the procedure's.
    bool writeUnlessLocked(const QString &proc, const std::function<void(const Connection &)> &write, bool wholeRow = false,
                           const QString &changed = changedRefusal());

    QString m_userName;
    Value m_deviza = Value::null();
    bool m_isPublic = false;
    qint32 m_id = 0;
    QDate m_dataInceput;
    bool m_inchis = false;
    QString m_observatii;
    Recordset m_antet;
};
