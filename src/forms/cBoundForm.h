#pragma once

#include "Recordset.h"
#include "Value.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Shows the current row of a recordset in the controls of a window named "b" + column, and reads
// those controls back by the same rules for the business objects. A control's tag (the dynamic
// property "Tag", a text) names the property that takes the value and the value that stands for
// empty: "" (Text, no empty value), "Prop;empty;extra" (two semicolons or more) or "Prop".
class cBoundForm : public QObject {
    Q_OBJECT
public:
    // The three parts of a control's tag.
    struct Tag {
        QString property;     // "Text" for an empty tag
        QString emptyValue;
        QString extra;        // kept, not used by the binding
        bool isEmpty = true;  // the tag was ""
    };

    // One b-control read back: its column and its value converted to the column's type.
    struct BoundValue {
        QString field;
        Value value;
        QWidget *control = nullptr;
    };

    explicit cBoundForm(QObject *parent = nullptr);

    // The window whose controls are bound (not owned).
    void setForm(QWidget *form);
    // The recordset whose current row is shown (not owned; its cursor is read at each Bound).
    // nullptr or a recordset that is none: Bound changes nothing.
    void setRecordset(const Recordset *recordset);

    // Fills every b-control from the current row (bEmpty false) or with its empty value (true).
    // No handler: a control without the tag's property (TvError 438) or refusing the value
    // (TvError 380) throws to the caller; the controls bound before it keep their new values and
    // AfterBound is not emitted.
    void Bound(bool bEmpty);

    // The value, or the empty value of the type's category when it counts as empty: numeric
    // (Null or "") -> 0, text (Null) -> "", date (Null or "") -> Null, other -> always Null.
    static Value Empty2FieldType(int lFieldType, const Value &vValue);

    // Copies the current row, from the second column on (the first, the key, never), into the
    // same-named properties of the object (names compared without regard to case), Null becoming
    // 0 (so a Null read into a text property arrives as "0"). Reports failures through MsgBoxEx
    // and stops at the failing column.
    static void Recordset2Prop(const Recordset &recordset, QObject *oObject);

    static Tag splitTag(const QString &tag);
    static QString tagOf(const QObject *control);
    static void setTag(QObject *control, const QString &tag);

    // Sets or reads a design property of a control: Text (line edit, label, combo, text edit,
    // date box), Value (check box, date box), BoundText (combo filled by LoadDataCombo), Caption
    // (label, button); any other name is looked up among the control's Qt properties. Names are
    // matched without regard to case. Throws TvError 438 (no such property) or 380 (refused).
    static void setControlProperty(QWidget *control, const QString &property, const Value &value);
    static Value controlProperty(const QWidget *control, const QString &property);

    // The value that the control's tag names (Text for an empty tag), as the control holds it.
    static Value Prop2Value(const QWidget *control);
    // The value converted for a column of the type: Empty2FieldType, then text parsed as a number
    // (the locale's or with a point) or a date; memo and binary values are kept. Throws TvError 13
    // on text that is not of the type.
    static Value Value2FieldType(int lFieldType, const Value &vValue);

    // The b-controls of the window, at any depth, in control order.
    static QList<QWidget *> boundControls(const QWidget *form);
    // The b-control showing the column (case-blind), nullptr when there is none.
    static QWidget *boundControl(const QWidget *form, const QString &field);
    // Every column of the recordset that has a b-control, in column order, with the control's
    // value converted to the column's type (Value2FieldType(Prop2Value)).
    static QList<BoundValue> readControls(const QWidget *form, const Recordset &recordset);
    // Writes readControls into the current row of the recordset, the first column (the key)
    // excepted. Throws TvError like the recordset and Value2FieldType.
    static void Controls2Recordset(const QWidget *form, Recordset &recordset);

signals:
    // Emitted before the controls are filled; setting Cancel stops the binding (connect directly).
    void BeforeBound(bool &Cancel);
    // Emitted after the controls have been filled.
    void AfterBound();

private:
    void bindControl(QWidget *control, bool bEmpty) const;

    QPointer<QWidget> m_form;
    const Recordset *m_recordset = nullptr;
};
