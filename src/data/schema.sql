-- The structure and first rows of a company database. The build makes the template "Zelmar.mdb"
-- from this script, tests make their fixture databases from it, and the structure upgrade
-- compares against it.
--
-- Declared types keep the old field types and sizes (TEXT(n), LONGTEXT, BYTE, SMALLINT, INTEGER,
-- SINGLE, DOUBLE, CURRENCY, BOOLEAN, DATE, DATETIME); DeclType reads them back. TEXT without a
-- size reads as text of 255. Dates are ISO text, Booleans 0/1.
-- Tables without a declared key use SQLite's hidden rowid, so that SELECT * and column positions
-- stay exactly as the programs that copy rows by position expect.
-- Every UNIQUE rule besides the keys is a named index, so that the upgrade can add it to an older
-- database. Nothing here needs a function or collation of the program: the plain sqlite3 shell
-- reads and writes these files.

-- Users of this company database; passwords are Argon2id hashes of the upper-cased password.
CREATE TABLE UTILIZATORI (
    NUME TEXT(10) NOT NULL COLLATE NOCASE PRIMARY KEY,
    PAROLA TEXT,
    TIP SMALLINT NOT NULL
);

-- Company identity and structure version: exactly one row.
CREATE TABLE KO_INFO (
    DENUMIRE TEXT(35) COLLATE NOCASE,
    TIP TEXT(4),
    NREGCOM TEXT(30),
    CODFISCAL TEXT(14),
    CAPSOC TEXT(20),
    FP TEXT(4),
    RAMURA TEXT(4),
    PLATITVA TEXT(1),
    BANCA TEXT(35),
    CONTBANCAR TEXT(30),
    STRADA1 TEXT(30),
    NR1 TEXT(4),
    BLOC1 TEXT(4),
    AP1 TEXT(4),
    ORAS1 TEXT(35),
    JUDET1 TEXT(2),
    CODPOSTAL1 TEXT(10),
    TELEFON1 TEXT(15),
    FAX1 TEXT(15),
    EMAIL1 TEXT(30),
    SECTOR1 TEXT,
    STRADA2 TEXT(30),
    NR2 TEXT(4),
    BLOC2 TEXT(4),
    AP2 TEXT(4),
    ORAS2 TEXT(35),
    JUDET2 TEXT(2),
    CODPOSTAL2 TEXT(10),
    TELEFON2 TEXT(15),
    FAX2 TEXT(15),
    EMAIL2 TEXT(30),
    TCOST TEXT(4) DEFAULT 'MP',
    PlanC INTEGER DEFAULT 0,
    VERSIUNE SMALLINT
);

-- Company parameters: exactly one row.
CREATE TABLE KO_PAR (
    DataIN DATE,
    DataSN DATE,
    DATAIN1 DATE,
    DATASN1 DATE,
    DataIC DATETIME,
    DataSC DATETIME,
    Client TEXT COLLATE NOCASE,
    CONTCLIENTI TEXT COLLATE NOCASE,
    CONTFURNIZORI TEXT COLLATE NOCASE,
    ContPlataBeneficiar TEXT COLLATE NOCASE,
    TVAVanzare TEXT COLLATE NOCASE,
    TVACumparare TEXT COLLATE NOCASE,
    ContVenituri TEXT,
    CONTVAMA TEXT,
    CONTINTRPROD TEXT,
    CONTAVIZEXP_M TEXT,
    CONTAVIZEXP_P TEXT,
    CONTNIR TEXT,
    VENIT TEXT(1),
    StornareNegru SMALLINT NOT NULL DEFAULT 0,
    Deviza TEXT(3) COLLATE NOCASE,
    JURFACCLI TEXT COLLATE NOCASE,
    JURFACSTORNO TEXT,
    JURFACFUR TEXT,
    JURFACIMP TEXT,
    JURAVIZ TEXT,
    JURBONINTR TEXT,
    JURBONCONS TEXT,
    JURNIR TEXT,
    DenDepozitare TEXT,
    DenManipulare TEXT,
    DenIntocmireDVI TEXT,
    DenManipAnterioare TEXT,
    DenComision TEXT,
    DenAsistenta TEXT,
    DenPlatiBeneficiar TEXT,
    HDProcentComision BOOLEAN DEFAULT 1,
    HDDVI BOOLEAN DEFAULT 0,
    HDDepozitare BOOLEAN DEFAULT 0,
    HDManipulare BOOLEAN DEFAULT 0,
    Depozitare1 SINGLE,
    Depozitare2 SINGLE,
    Depozitare3 SINGLE,
    Manipulare1 SINGLE,
    Manipulare2 SINGLE,
    Manipulare3 SINGLE,
    ProcentComision1 SINGLE,
    ProcentComision2 SINGLE,
    ProcentComision3 SINGLE,
    ValDVIPrimara1 SINGLE,
    ValDVIPrimara2 SINGLE,
    ValDVIPrimara3 SINGLE,
    ValDVICompl1 SINGLE,
    ValDVICompl2 SINGLE,
    ValDVICompl3 SINGLE,
    NrZileGratuiteMagazinaj1 SMALLINT,
    NrZileGratuiteMagazinaj2 SMALLINT,
    NrZileGratuiteMagazinaj3 SMALLINT,
    Asistenta1 DOUBLE,
    Asistenta2 DOUBLE,
    Asistenta3 DOUBLE,
    SERIEFC TEXT(5),
    FCSTART TEXT(12),
    FCEND TEXT(12),
    SERIEAE TEXT(5),
    AESTART TEXT(12),
    AEEND TEXT(12)
);

-- Closed accounting months.
CREATE TABLE KO_INCHIDERI (
    An INTEGER NOT NULL,
    ID_Luna INTEGER NOT NULL CHECK (ID_Luna BETWEEN 1 AND 12),
    PRIMARY KEY (An, ID_Luna)
);

-- Tables of the neighbouring stock and accounting products that this program only looks up.
CREATE TABLE G_LDOCUM (
    CODMAG INTEGER,
    ARTID TEXT(20) COLLATE NOCASE
);
CREATE TABLE G_FACFUR (NUMFAC TEXT COLLATE NOCASE);
CREATE TABLE G_FACIMP (NUMFAC TEXT COLLATE NOCASE, NUMFACTR TEXT COLLATE NOCASE);
CREATE TABLE G_FACCLI (NUMFAC TEXT COLLATE NOCASE);
CREATE TABLE G_NRFURN (NUMNR TEXT COLLATE NOCASE);
CREATE TABLE G_BONINT (NUMNR TEXT COLLATE NOCASE);
CREATE TABLE G_PROFOR (NUMPF TEXT COLLATE NOCASE);
CREATE TABLE G_AECLI (NUMAE TEXT COLLATE NOCASE);
CREATE TABLE G_BONCON (NUMAE TEXT COLLATE NOCASE);
CREATE TABLE G_COMCLI (NUMCOM TEXT COLLATE NOCASE);
CREATE TABLE G_COMFUR (NUMCOM TEXT COLLATE NOCASE);
CREATE TABLE KO_OPER (
    COD SMALLINT,
    DENUMIRE TEXT COLLATE NOCASE,
    TIP TEXT(1) COLLATE NOCASE,
    CONT TEXT COLLATE NOCASE
);

-- Required and AllowZeroLength flags of columns, for the required-field check and the upgrade.
-- A column without a row is neither required (unless declared NOT NULL) nor allows an empty text.
CREATE TABLE SYS_ColumnRules (
    TableName TEXT NOT NULL COLLATE NOCASE,
    ColumnName TEXT NOT NULL COLLATE NOCASE,
    Required INTEGER NOT NULL DEFAULT 0,
    AllowZeroLength INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (TableName, ColumnName)
);

-- Currencies. Lei is Null in every document, so "LEI" is never a row here.
CREATE TABLE KO_VAL (
    COD TEXT(3) NOT NULL COLLATE NOCASE PRIMARY KEY,
    TITLU TEXT(30) COLLATE NOCASE
);

-- Exchange rates: one rate per currency and day, dated without a time of day.
CREATE TABLE KO_VAL2 (
    COD TEXT(3) COLLATE NOCASE,
    DATA DATE,
    CURS DOUBLE
);

-- VAT rates.
CREATE TABLE KO_COTE (
    COD INTEGER PRIMARY KEY,
    CONT TEXT COLLATE NOCASE,
    PROCENT DOUBLE
);

-- Countries.
CREATE TABLE TM_TARI (
    COD_TARA INTEGER PRIMARY KEY AUTOINCREMENT,
    DEN_TARA TEXT(30) COLLATE NOCASE,
    DATA DATE
);

-- Customs offices.
CREATE TABLE TM_STATIUNI (
    cod_loc INTEGER PRIMARY KEY AUTOINCREMENT,
    den_loc TEXT COLLATE NOCASE
);

-- Kinds of goods.
CREATE TABLE CV_TipMarfa (
    ID_TipMarfa INTEGER PRIMARY KEY AUTOINCREMENT,
    Denumire TEXT COLLATE NOCASE
);

-- Warehouses.
CREATE TABLE G_MULTIMAGAZIE (
    COD INTEGER PRIMARY KEY,
    DENUMIRE TEXT(20) COLLATE NOCASE
);

-- Revenue account of each fixed invoice article (there is no article 4).
CREATE TABLE CV_ArticoleFixeConturi (
    ID_ArticolFix INTEGER PRIMARY KEY,
    Denumire TEXT,
    Cont TEXT COLLATE NOCASE
);

-- Chart of accounts. Column order matters: the exchange import copies rows by position.
CREATE TABLE KO_PC (
    CONT TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    TITLU TEXT COLLATE NOCASE,
    CREARE DATE,
    DEBITN DOUBLE,
    CREDITN DOUBLE,
    CODBUG TEXT,
    DEBITN_1 DOUBLE,
    CREDITN_1 DOUBLE,
    SOLDN DOUBLE
);

-- Journals: C purchases, V sales, B bank, R cash, D miscellaneous.
CREATE TABLE KO_JUR (
    COD TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    TITLU TEXT COLLATE NOCASE,
    TIP TEXT(1) COLLATE NOCASE
);

-- Tariff headers.
CREATE TABLE CV_TARIF (
    ID_Tarif INTEGER PRIMARY KEY AUTOINCREMENT,
    DataInceput DATE,
    Observatii TEXT COLLATE NOCASE,
    IsPublic BOOLEAN NOT NULL DEFAULT 0,
    Inchis BOOLEAN NOT NULL DEFAULT 0,
    UserName TEXT COLLATE NOCASE,
    ID_Deviza TEXT(3) COLLATE NOCASE,
    DataValidare DATETIME
);

-- Price of one article in one tariff.
CREATE TABLE CV_Tarife_Articole (
    ID_Asociere INTEGER PRIMARY KEY AUTOINCREMENT,
    ID_Articol TEXT(20) COLLATE NOCASE,
    Denumire TEXT,
    ID_Tarif INTEGER,
    Tarif CURRENCY,
    CantMax DOUBLE,
    PretStandard CURRENCY,
    InValuta BOOLEAN NOT NULL DEFAULT 0
);

-- The seven fixed fee items 0-6 of one tariff.
CREATE TABLE CV_Tarife_Articole_Fixe (
    ID_Asociere INTEGER PRIMARY KEY AUTOINCREMENT,
    ID_ArticolFix INTEGER NOT NULL CHECK (ID_ArticolFix BETWEEN 0 AND 6),
    Denumire TEXT,
    ID_Tarif INTEGER NOT NULL,
    Tarif CURRENCY,
    CantMax DOUBLE,
    PretStandard CURRENCY,
    InValuta BOOLEAN NOT NULL DEFAULT 0
);

-- Catalogue of the fixed fee items, with their units, for the tariff print.
CREATE TABLE CV_Articole_Fixe (
    ID_ArticolFix INTEGER PRIMARY KEY,
    Denumire TEXT,
    UM TEXT
);

-- Billable articles (shared with the stock product).
CREATE TABLE G_ARTMAG (
    CODART TEXT(20) NOT NULL COLLATE NOCASE PRIMARY KEY,
    DenArt TEXT(35) COLLATE NOCASE,
    DenAltaLimba TEXT COLLATE NOCASE,
    FAMART INTEGER,
    UM TEXT(5),
    CotaTVA SMALLINT,
    CodProdFur TEXT(20),
    CodFurnizo TEXT,
    Provenienta TEXT(1),
    FaraStoc BOOLEAN NOT NULL DEFAULT 0,
    CODDEVIZAVANZ TEXT(3),
    PRETDEVIZAVANZ INTEGER,
    COST DOUBLE DEFAULT 0,
    Adaos DOUBLE DEFAULT 0,
    PretVFT DOUBLE DEFAULT 0,
    PretVTTI DOUBLE DEFAULT 0,
    STOC DOUBLE DEFAULT 0,
    Tarif1 DOUBLE,
    Tarif2 DOUBLE,
    Tarif3 DOUBLE,
    CODMagazie TEXT,
    Pachet INTEGER,
    CalculFT BOOLEAN DEFAULT 0,
    FixPV BOOLEAN DEFAULT 0,
    FixPVDev BOOLEAN DEFAULT 0,
    CodDeviza TEXT,
    CostDev DOUBLE,
    AdaosDEV DOUBLE,
    PretVFTDev DOUBLE,
    CursAcciza DOUBLE,
    StocMinim DOUBLE,
    StocMaxim DOUBLE,
    ContC TEXT,
    ContV TEXT,
    ContChelt TEXT,
    Greutate DOUBLE
);

-- Article families, each with its revenue account and sales journal.
CREATE TABLE G_FAMART (
    COD INTEGER PRIMARY KEY,
    DENUMIRE TEXT(35) COLLATE NOCASE,
    CONTSTOCMARFA TEXT,
    CONTCHELT TEXT,
    CONTVEN TEXT COLLATE NOCASE,
    CONTSTOCPROD TEXT,
    CODJURNAL TEXT COLLATE NOCASE
);

-- Quantity-discount tiers of families.
CREATE TABLE "Familii Articole - Discounturi" (
    ID_Discount INTEGER PRIMARY KEY AUTOINCREMENT,
    CODFamilie INTEGER,
    CantMin INTEGER,
    CantMax INTEGER,
    Discount DOUBLE
);

-- Quantity-discount tiers of articles.
CREATE TABLE "Articole - Discounturi" (
    ID_Discount INTEGER PRIMARY KEY AUTOINCREMENT,
    CODArticol TEXT(20) COLLATE NOCASE,
    CantMin INTEGER,
    CantMax INTEGER,
    Discount DOUBLE
);

-- Partners. Column order matters: the exchange import copies rows by position through tmp_Ter.
CREATE TABLE KO_TER (
    COD INTEGER PRIMARY KEY,
    NUME TEXT(40) COLLATE NOCASE,
    TIP TEXT(1) COLLATE NOCASE,
    FAMILIE TEXT,
    CODFISCAL TEXT(14),
    AD TEXT(35),
    ADL TEXT(35),
    AD3 TEXT,
    CP TEXT(10),
    ORAS TEXT(35),
    TARA TEXT(35),
    TELEFON TEXT(15),
    FAX TEXT(15),
    EMAIL TEXT(30),
    CREDITAC DOUBLE,
    TOTALDAT DOUBLE,
    UTILIZABIL TEXT,
    REPREZ TEXT(20),
    PROCPEN DOUBLE,
    CPL TEXT(10),
    ORASL TEXT(35),
    TARAL TEXT(35),
    BANCA TEXT(35),
    CONTBANCAR TEXT(30),
    NUMEDELEGAT TEXT,
    ACTIDENT TEXT,
    SOLD DOUBLE,
    CodTert TEXT(20) COLLATE NOCASE,
    RegCom TEXT,
    Judet TEXT,
    CodVechi DOUBLE,
    PlatesteTVA BOOLEAN,
    ID_Tarif INTEGER,
    CT TEXT(4) DEFAULT 'RO',
    ID_Angajator INTEGER
);

-- Import orders. The key is the first column and no column may be added: rows are copied into
-- and out of the order object by position and name.
CREATE TABLE CV_Comanda_Import (
    ID_Comanda INTEGER PRIMARY KEY AUTOINCREMENT,
    ID_Beneficiar INTEGER,
    ID_CerereTransfer INTEGER,
    ID_TipMarfa INTEGER,
    ID_Agent INTEGER,
    ID_Deviza TEXT(3) COLLATE NOCASE,
    Nr TEXT(10) COLLATE NOCASE CHECK (Nr IS NULL OR length(Nr) <= 10),
    DataIntrare DATE NOT NULL,
    Agent TEXT COLLATE NOCASE,
    IntrareDirecta BOOLEAN NOT NULL DEFAULT 0,
    Expeditor TEXT,
    NrColete SMALLINT,
    Greutate SINGLE,
    Valoare DOUBLE,
    NrDVI TEXT,
    DataDVI DATE,
    UserName TEXT COLLATE NOCASE,
    DataValidare DATETIME NOT NULL,
    ValoareIntermediar CURRENCY DEFAULT 0,
    ID_DevizaIntermediar TEXT(3) COLLATE NOCASE
);

-- Calculation notes, at most one per import order. The key is the first column.
CREATE TABLE CV_Nota_Calculatie (
    ID_NotaCalculatie INTEGER PRIMARY KEY AUTOINCREMENT,
    Nr TEXT(10) COLLATE NOCASE,
    Data DATE,
    ID_Comanda INTEGER,
    ID_Beneficiar INTEGER,
    ID_Tarif INTEGER,
    ID_Deviza TEXT(3) COLLATE NOCASE,
    Depozitare CURRENCY,
    HDDepozitare BOOLEAN NOT NULL DEFAULT 0,
    Manipulare CURRENCY,
    HDManipulare BOOLEAN NOT NULL DEFAULT 0,
    Comision DOUBLE,
    HDComision BOOLEAN NOT NULL DEFAULT 0,
    ValoriPlatite CURRENCY,
    HDValoriPlatite BOOLEAN NOT NULL DEFAULT 0,
    Asistenta CURRENCY DEFAULT 0,
    NrArticoleDVI SMALLINT DEFAULT 0,
    UserName TEXT COLLATE NOCASE,
    DataValidare DATETIME,
    HDAsistenta BOOLEAN NOT NULL DEFAULT 1
);

-- Customs-declaration rows of a note. The grids write a row back by its key, last so that the
-- other columns keep their places; a key is never handed out again.
CREATE TABLE CV_Nota_Calculatie_DVI (
    ID_NotaCalculatie INTEGER NOT NULL,
    ID_Deviza TEXT(3) COLLATE NOCASE,
    TipDVI TEXT,
    Valoare CURRENCY,
    NrArticole INTEGER,
    Total CURRENCY,
    ID_Rand INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Service articles of a note, keyed as its declaration rows.
CREATE TABLE CV_Nota_Calculatie_Articole (
    ID_NotaCalculatie INTEGER NOT NULL,
    ID_Articol TEXT(20) COLLATE NOCASE,
    Articol TEXT,
    Cant DOUBLE,
    Pret CURRENCY,
    PretTotal CURRENCY,
    HDDeviza BOOLEAN NOT NULL DEFAULT 0,
    ID_Rand INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Transfer-request headers.
CREATE TABLE CV_Cerere_Transfer (
    ID_CerereTransferAntet INTEGER PRIMARY KEY AUTOINCREMENT,
    Nr TEXT(10) COLLATE NOCASE,
    Data DATE,
    NrJrVama TEXT,
    ID_Intermediar INTEGER,
    IsAer BOOLEAN NOT NULL DEFAULT 1,
    NrAuto TEXT(20) COLLATE NOCASE,
    NrTir TEXT(20) COLLATE NOCASE,
    VamaIntrare TEXT COLLATE NOCASE,
    TaraExp TEXT COLLATE NOCASE,
    TaraTir TEXT COLLATE NOCASE,
    UserName TEXT COLLATE NOCASE,
    DataValidare DATETIME,
    Inchisa BOOLEAN NOT NULL DEFAULT 0
);

-- Consignment lines of a transfer request. Exactly these columns, in this order: the
-- required-field message lists them in table order.
CREATE TABLE CV_Cerere_Transfer_Detalii (
    ID_CerereTransfer INTEGER PRIMARY KEY AUTOINCREMENT,
    ID_CTAntet INTEGER NOT NULL,
    Expeditor TEXT,
    ID_Beneficiar INTEGER,
    Beneficiar TEXT(40),
    ID_TipMarfa INTEGER,
    TipMarfa TEXT,
    NrDocTransport TEXT,
    Valoare DOUBLE,
    ID_DevizaBeneficiar TEXT(3) COLLATE NOCASE,
    NrColete SMALLINT,
    Greutate SINGLE,
    NrDeclIntermediar TEXT,
    DataDeclIntermediar DATE,
    ValoareIntermediar CURRENCY,
    ID_DevizaIntermediar TEXT(3) COLLATE NOCASE,
    DataExpirare DATE,
    MANIPULARETERT DOUBLE,
    UserName TEXT,
    DataValidare DATETIME
);

-- Client invoices; a storno invoice is a row of its own with the number and date of the invoice
-- it reverses. The key is the first column.
CREATE TABLE CV_Factura_Import (
    ID_FacturaImport INTEGER PRIMARY KEY AUTOINCREMENT,
    Nr TEXT COLLATE NOCASE,
    Data DATE NOT NULL,
    DataScadenta DATE NOT NULL,
    ID_Client INTEGER,
    ID_Deviza TEXT(3) COLLATE NOCASE,
    Curs DOUBLE,
    CotaTVA BYTE CHECK (CotaTVA BETWEEN 0 AND 255),
    IsImport BOOLEAN NOT NULL DEFAULT 1,
    IsTAROM BOOLEAN NOT NULL DEFAULT 0,
    IsStorno BOOLEAN NOT NULL DEFAULT 0,
    Observatii TEXT,
    Explicatie TEXT,
    InLei BOOLEAN NOT NULL DEFAULT 1,
    ID_Tarif INTEGER,
    UserName TEXT COLLATE NOCASE,
    DataValidare DATETIME
);

-- Calculation notes gathered by an invoice; a note named here is invoiced.
CREATE TABLE CV_Factura_Note_Calculatie (
    ID_Factura INTEGER NOT NULL,
    ID_NotaCalculatie INTEGER NOT NULL
);

-- Article lines of an invoice: generated (Modificabil 0) and typed (Modificabil 1). ValoareValuta
-- is the value in the invoice's currency of a typed line the tariff priced in a currency (Null for
-- any other line): a corrected rate converts that value again, as the tariff did. RegulaPret is
-- the rule that priced the line last (TARIF, VALUTA, LEI, VALOARE, NOTA; see cBLLFacturaImport).
CREATE TABLE CV_Factura_Import_Detalii (
    ID_FacturaImport INTEGER NOT NULL,
    ID_Articol TEXT(20) COLLATE NOCASE,
    Denumire TEXT,
    Cant DOUBLE,
    PretValutaFT DOUBLE,
    PretFT DOUBLE,
    PretTFT DOUBLE,
    TVA DOUBLE,
    Modificabil BOOLEAN,
    Total DOUBLE,
    Explicatie TEXT,
    ValoareValuta CURRENCY,
    RegulaPret TEXT(10) COLLATE NOCASE
);

-- Fixed service lines of an invoice (articles 1-8; 4 is never generated).
CREATE TABLE CV_Factura_Import_Detalii_FIX (
    ID_FacturaImport INTEGER NOT NULL,
    ID_Articol INTEGER NOT NULL CHECK (ID_Articol BETWEEN 1 AND 8),
    Denumire TEXT,
    Cant DOUBLE,
    PretValutaFT DOUBLE,
    PretFT DOUBLE,
    PretTFT DOUBLE,
    TVA DOUBLE,
    Explicatie TEXT
);

-- General ledger, shared with the accounting product. These 32 columns are the whole table.
CREATE TABLE KO_LINII (
    NDI INTEGER NOT NULL,
    NRLINIE INTEGER NOT NULL,
    JURNAL TEXT COLLATE NOCASE,
    DATAINR DATE,
    CONT TEXT COLLATE NOCASE,
    EXPL TEXT,
    DEBIT DOUBLE,
    CREDIT DOUBLE,
    DOC TEXT COLLATE NOCASE,
    MARCA TEXT COLLATE NOCASE,
    LITM TEXT,
    CODBUG TEXT,
    CODTREZO TEXT,
    COD TEXT COLLATE NOCASE,
    CURS DOUBLE,
    DEVDEBIT DOUBLE,
    DEVCREDIT DOUBLE,
    CANTIT DOUBLE,
    TERT INTEGER,
    TVA_LINREF SMALLINT,
    CODOPER SMALLINT,
    COTATVA BYTE,
    PROV TEXT,
    CODCC TEXT,
    DATASCAD DATE,
    UTILIZATOR TEXT,
    TIMP DATETIME,
    CodIE TEXT(1),
    CodSucursala TEXT(2),
    ID_Formula INTEGER,
    DocExplicatie TEXT,
    TIPDOC TEXT
);

-- Names of the eight fixed invoice articles, for the print families.
CREATE TABLE CV_Factura_Articole_Fixe (
    ID_ArticolFixFactura INTEGER PRIMARY KEY,
    Denumire TEXT
);

-- Print families: a name for lines with VAT and one for lines without.
CREATE TABLE CV_Factura_Familii_Articole (
    ID_Familie INTEGER PRIMARY KEY AUTOINCREMENT,
    Denumire TEXT NOT NULL COLLATE NOCASE,
    DenumireFaraTVA TEXT
);

-- Fixed invoice articles assigned to a print family (each in at most one).
CREATE TABLE CV_Factura_Familii_ArticoleFIXE (
    ID_Asoc INTEGER PRIMARY KEY AUTOINCREMENT,
    ID_Familie INTEGER NOT NULL,
    ID_ArticolFix INTEGER NOT NULL
);

-- Stock articles assigned to a print family (each in at most one).
CREATE TABLE CV_Factura_Familii_ArticoleNefixe (
    ID_Asoc INTEGER PRIMARY KEY AUTOINCREMENT,
    ID_Familie INTEGER NOT NULL,
    CODART TEXT(20) NOT NULL COLLATE NOCASE
);

-- Storno link: one row per storno invoice, at most one storno per invoice.
CREATE TABLE CV_Factura_Storno (
    ID_Factura INTEGER NOT NULL,
    ID_FacturaStorno INTEGER NOT NULL
);

-- The ledger notes of each invoice. An invoice and its storno share number and date, so the
-- ledger rows alone cannot tell them apart; the posting records its note here and the
-- un-posting deletes exactly those notes.
CREATE TABLE CV_Factura_NDI (
    ID_FacturaImport INTEGER NOT NULL,
    NDI INTEGER NOT NULL,
    PRIMARY KEY (ID_FacturaImport, NDI)
);

-- The one rule of a validated invoice: a ledger row of a note recorded for it; for an invoice
-- with no recorded note (posted before notes were recorded), a row with its number and date that
-- no other invoice recorded.
CREATE VIEW qryFacturiValidate AS
    SELECT f.ID_FacturaImport FROM CV_Factura_Import f
    WHERE EXISTS (SELECT 1 FROM CV_Factura_NDI n JOIN KO_LINII l ON l.NDI = n.NDI
                  WHERE n.ID_FacturaImport = f.ID_FacturaImport)
       OR (NOT EXISTS (SELECT 1 FROM CV_Factura_NDI n WHERE n.ID_FacturaImport = f.ID_FacturaImport)
           AND EXISTS (SELECT 1 FROM KO_LINII l WHERE l.DOC = f.Nr AND l.DATAINR = f.Data
                       AND NOT EXISTS (SELECT 1 FROM CV_Factura_NDI o WHERE o.NDI = l.NDI)));

-- Cost centres (shared with the accounting product). Column order matters.
CREATE TABLE KO_CC (
    COD TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    TITLU TEXT COLLATE NOCASE,
    UTILIZABIL TEXT(1) COLLATE NOCASE
);

-- Staging tables of the exchange import: each mirrors its master column for column, without
-- constraints, so that whatever a file holds can be staged.
CREATE TABLE tmp_Ter (
    COD INTEGER,
    NUME TEXT(40) COLLATE NOCASE,
    TIP TEXT(1),
    FAMILIE TEXT,
    CODFISCAL TEXT(14),
    AD TEXT(35),
    ADL TEXT(35),
    AD3 TEXT,
    CP TEXT(10),
    ORAS TEXT(35),
    TARA TEXT(35),
    TELEFON TEXT(15),
    FAX TEXT(15),
    EMAIL TEXT(30),
    CREDITAC DOUBLE,
    TOTALDAT DOUBLE,
    UTILIZABIL TEXT,
    REPREZ TEXT(20),
    PROCPEN DOUBLE,
    CPL TEXT(10),
    ORASL TEXT(35),
    TARAL TEXT(35),
    BANCA TEXT(35),
    CONTBANCAR TEXT(30),
    NUMEDELEGAT TEXT,
    ACTIDENT TEXT,
    SOLD DOUBLE,
    CodTert TEXT(20),
    RegCom TEXT,
    Judet TEXT,
    CodVechi DOUBLE,
    PlatesteTVA BOOLEAN,
    ID_Tarif INTEGER,
    CT TEXT(4),
    ID_Angajator INTEGER
);

CREATE TABLE tmp_PC (
    CONT TEXT COLLATE NOCASE,
    TITLU TEXT,
    CREARE DATE,
    DEBITN DOUBLE,
    CREDITN DOUBLE,
    CODBUG TEXT,
    DEBITN_1 DOUBLE,
    CREDITN_1 DOUBLE,
    SOLDN DOUBLE
);

CREATE TABLE tmp_CC (
    COD TEXT,
    TITLU TEXT,
    UTILIZABIL TEXT(1)
);

CREATE TABLE tmp_Linii (
    NDI INTEGER,
    NRLINIE INTEGER,
    JURNAL TEXT,
    DATAINR DATE,
    CONT TEXT,
    EXPL TEXT,
    DEBIT DOUBLE,
    CREDIT DOUBLE,
    DOC TEXT,
    MARCA TEXT,
    LITM TEXT,
    CODBUG TEXT,
    CODTREZO TEXT,
    COD TEXT,
    CURS DOUBLE,
    DEVDEBIT DOUBLE,
    DEVCREDIT DOUBLE,
    CANTIT DOUBLE,
    TERT INTEGER,
    TVA_LINREF SMALLINT,
    CODOPER SMALLINT,
    COTATVA BYTE,
    PROV TEXT,
    CODCC TEXT,
    DATASCAD DATE,
    UTILIZATOR TEXT,
    TIMP DATETIME,
    CodIE TEXT(1),
    CodSucursala TEXT(2),
    ID_Formula INTEGER,
    DocExplicatie TEXT,
    TIPDOC TEXT
);

-- Links a partner of an exchange file (the exporting office's code) to a partner of this database.
CREATE TABLE "Terti - Asocieri CS" (
    ID_TertSucursala INTEGER,
    ID_TertCentru INTEGER,
    CodSucursala TEXT(2) COLLATE NOCASE
);

-- The partners used on ledger lines; the partner delete guard refuses them.
CREATE VIEW qryTertiLinii AS
    SELECT DISTINCT TERT FROM KO_LINII WHERE TERT IS NOT NULL;

CREATE UNIQUE INDEX idx_KO_VAL2_COD_DATA ON KO_VAL2 (COD, DATA);
CREATE UNIQUE INDEX idx_TM_STATIUNI_den_loc ON TM_STATIUNI (den_loc);
CREATE INDEX idx_CV_Tarife_Articole_Tarif ON CV_Tarife_Articole (ID_Tarif, ID_Articol);
CREATE UNIQUE INDEX idx_CV_Tarife_Articole_Fixe_Tarif ON CV_Tarife_Articole_Fixe (ID_Tarif, ID_ArticolFix);
CREATE INDEX idx_G_ARTMAG_FAMART ON G_ARTMAG (FAMART);
CREATE INDEX idx_FamiliiDiscounturi_CODFamilie ON "Familii Articole - Discounturi" (CODFamilie);
CREATE INDEX idx_ArticoleDiscounturi_CODArticol ON "Articole - Discounturi" (CODArticol);
CREATE INDEX idx_KO_TER_NUME ON KO_TER (NUME);
CREATE UNIQUE INDEX idx_CV_Comanda_Import_Cerere ON CV_Comanda_Import (ID_CerereTransfer)
    WHERE ID_CerereTransfer IS NOT NULL AND ID_CerereTransfer <> 0;
-- The partial index above serves no lookup by a bound line key ("has this line an order?"):
-- SQLite cannot prove such a key is not 0. This one does.
CREATE INDEX idx_CV_Comanda_Import_CerereCauta ON CV_Comanda_Import (ID_CerereTransfer);
CREATE INDEX idx_CV_Comanda_Import_Beneficiar ON CV_Comanda_Import (ID_Beneficiar);
CREATE INDEX idx_CV_Comanda_Import_DataIntrare ON CV_Comanda_Import (DataIntrare);
CREATE UNIQUE INDEX idx_CV_Nota_Calculatie_Comanda ON CV_Nota_Calculatie (ID_Comanda);
CREATE INDEX idx_CV_Nota_Calculatie_Beneficiar ON CV_Nota_Calculatie (ID_Beneficiar);
CREATE INDEX idx_CV_Nota_Calculatie_DVI_Nota ON CV_Nota_Calculatie_DVI (ID_NotaCalculatie);
CREATE INDEX idx_CV_Nota_Calculatie_Articole_Nota ON CV_Nota_Calculatie_Articole (ID_NotaCalculatie);
CREATE INDEX idx_CV_Cerere_Transfer_Data ON CV_Cerere_Transfer (Data);
CREATE INDEX idx_CV_Cerere_Transfer_Intermediar ON CV_Cerere_Transfer (ID_Intermediar);
-- The next request number: the year's numbers written as plain digits are found through the first,
-- in order of value; the few other texts through the second, each read as a number.
CREATE INDEX idx_CV_Cerere_Transfer_AnNr ON CV_Cerere_Transfer (substr(Data, 1, 4), CAST(Nr AS INTEGER))
    WHERE Nr NOT GLOB '*[^0-9]*';
CREATE INDEX idx_CV_Cerere_Transfer_AnNrText ON CV_Cerere_Transfer (substr(Data, 1, 4))
    WHERE Nr GLOB '*[^0-9]*';
CREATE INDEX idx_CV_Cerere_Transfer_Detalii_Antet ON CV_Cerere_Transfer_Detalii (ID_CTAntet);
CREATE INDEX idx_CV_Cerere_Transfer_Detalii_Expirare ON CV_Cerere_Transfer_Detalii (DataExpirare);
CREATE INDEX idx_CV_Factura_Import_Nr_Data ON CV_Factura_Import (Nr, Data);
CREATE INDEX idx_CV_Factura_Import_Client ON CV_Factura_Import (ID_Client);
CREATE INDEX idx_CV_Factura_Import_Data ON CV_Factura_Import (Data);
CREATE INDEX idx_CV_Factura_Note_Calculatie_Factura ON CV_Factura_Note_Calculatie (ID_Factura);
CREATE UNIQUE INDEX idx_CV_Factura_Note_Calculatie_Nota ON CV_Factura_Note_Calculatie (ID_NotaCalculatie);
CREATE INDEX idx_CV_Factura_Import_Detalii_Factura ON CV_Factura_Import_Detalii (ID_FacturaImport);
CREATE INDEX idx_CV_Factura_Import_Detalii_FIX_Factura ON CV_Factura_Import_Detalii_FIX (ID_FacturaImport);
CREATE UNIQUE INDEX idx_KO_LINII_NDI_NRLINIE ON KO_LINII (NDI, NRLINIE);
CREATE INDEX idx_KO_LINII_TERT ON KO_LINII (TERT);
CREATE INDEX idx_KO_LINII_DOC_DATAINR ON KO_LINII (DOC, DATAINR);
CREATE INDEX idx_KO_LINII_MARCA_DATAINR ON KO_LINII (MARCA, DATAINR);
CREATE INDEX idx_KO_LINII_DATAINR ON KO_LINII (DATAINR);
CREATE UNIQUE INDEX idx_CV_Factura_Familii_Articole_Denumire ON CV_Factura_Familii_Articole (Denumire);
CREATE UNIQUE INDEX idx_CV_Factura_Familii_ArticoleFIXE_Articol ON CV_Factura_Familii_ArticoleFIXE (ID_ArticolFix);
CREATE UNIQUE INDEX idx_CV_Factura_Familii_ArticoleNefixe_CODART ON CV_Factura_Familii_ArticoleNefixe (CODART);
CREATE UNIQUE INDEX idx_CV_Factura_Storno_Factura ON CV_Factura_Storno (ID_Factura);
CREATE UNIQUE INDEX idx_CV_Factura_Storno_Storno ON CV_Factura_Storno (ID_FacturaStorno);
CREATE INDEX idx_CV_Factura_NDI_NDI ON CV_Factura_NDI (NDI);
CREATE INDEX idx_G_LDOCUM_CODMAG ON G_LDOCUM (CODMAG);
CREATE INDEX idx_G_LDOCUM_ARTID ON G_LDOCUM (ARTID);
CREATE INDEX idx_TertiAsocieriCS_Sucursala ON "Terti - Asocieri CS" (CodSucursala, ID_TertSucursala);

-- First rows.

INSERT INTO KO_INFO (DENUMIRE, TCOST, PlanC, VERSIUNE) VALUES ('SOCIETATE', 'MP', 0, 127);

INSERT INTO KO_PC (CONT, TITLU, CREARE, DEBITN, CREDITN, CODBUG, DEBITN_1, CREDITN_1, SOLDN) VALUES
    ('1012', 'CAPITAL SUBSCRIS VARSAT', NULL, 0, 0, NULL, 0, 0, 0),
    ('121', 'PROFIT SAU PIERDERE', NULL, 0, 0, NULL, 0, 0, 0),
    ('371', 'MARFURI', NULL, 0, 0, NULL, 0, 0, 0),
    ('401', 'FURNIZORI', NULL, 0, 0, NULL, 0, 0, 0),
    ('4111', 'CLIENTI', NULL, 0, 0, NULL, 0, 0, 0),
    ('418', 'CLIENTI - FACTURI DE INTOCMIT', NULL, 0, 0, NULL, 0, 0, 0),
    ('419', 'CLIENTI - CREDITORI', NULL, 0, 0, NULL, 0, 0, 0),
    ('421', 'PERSONAL - SALARII DATORATE', NULL, 0, 0, NULL, 0, 0, 0),
    ('4423', 'TVA DE PLATA', NULL, 0, 0, NULL, 0, 0, 0),
    ('4424', 'TVA DE RECUPERAT', NULL, 0, 0, NULL, 0, 0, 0),
    ('4426', 'TVA DEDUCTIBILA', NULL, 0, 0, NULL, 0, 0, 0),
    ('4427', 'TVA COLECTATA', NULL, 0, 0, NULL, 0, 0, 0),
    ('4428', 'TVA NEEXIGIBILA', NULL, 0, 0, NULL, 0, 0, 0),
    ('446', 'ALTE IMPOZITE, TAXE SI VARSAMINTE ASIMILATE', NULL, 0, 0, NULL, 0, 0, 0),
    ('447', 'FONDURI SPECIALE - TAXE SI VARSAMINTE ASIMILATE', NULL, 0, 0, NULL, 0, 0, 0),
    ('461', 'DEBITORI DIVERSI', NULL, 0, 0, NULL, 0, 0, 0),
    ('462', 'CREDITORI DIVERSI', NULL, 0, 0, NULL, 0, 0, 0),
    ('473', 'DECONTARI DIN OPERATIUNI IN CURS DE CLARIFICARE', NULL, 0, 0, NULL, 0, 0, 0),
    ('5121', 'CONTURI LA BANCI IN LEI', NULL, 0, 0, NULL, 0, 0, 0),
    ('5124', 'CONTURI LA BANCI IN VALUTA', NULL, 0, 0, NULL, 0, 0, 0),
    ('5311', 'CASA IN LEI', NULL, 0, 0, NULL, 0, 0, 0),
    ('5314', 'CASA IN VALUTA', NULL, 0, 0, NULL, 0, 0, 0),
    ('581', 'VIRAMENTE INTERNE', NULL, 0, 0, NULL, 0, 0, 0),
    ('604', 'CHELTUIELI PRIVIND MATERIALELE NESTOCATE', NULL, 0, 0, NULL, 0, 0, 0),
    ('607', 'CHELTUIELI PRIVIND MARFURILE', NULL, 0, 0, NULL, 0, 0, 0),
    ('612', 'CHELTUIELI CU REDEVENTELE, LOCATIILE DE GESTIUNE SI CHIRIILE', NULL, 0, 0, NULL, 0, 0, 0),
    ('622', 'CHELTUIELI PRIVIND COMISIOANELE SI ONORARIILE', NULL, 0, 0, NULL, 0, 0, 0),
    ('624', 'CHELTUIELI CU TRANSPORTUL DE BUNURI SI PERSONAL', NULL, 0, 0, NULL, 0, 0, 0),
    ('628', 'ALTE CHELTUIELI CU SERVICIILE EXECUTATE DE TERTI', NULL, 0, 0, NULL, 0, 0, 0),
    ('635', 'CHELTUIELI CU ALTE IMPOZITE, TAXE SI VARSAMINTE ASIMILATE', NULL, 0, 0, NULL, 0, 0, 0),
    ('665', 'CHELTUIELI DIN DIFERENTE DE CURS VALUTAR', NULL, 0, 0, NULL, 0, 0, 0),
    ('704', 'VENITURI DIN SERVICII PRESTATE', NULL, 0, 0, NULL, 0, 0, 0),
    ('706', 'VENITURI DIN REDEVENTE, LOCATII DE GESTIUNE SI CHIRII', NULL, 0, 0, NULL, 0, 0, 0),
    ('707', 'VENITURI DIN VANZAREA MARFURILOR', NULL, 0, 0, NULL, 0, 0, 0),
    ('708', 'VENITURI DIN ACTIVITATI DIVERSE', NULL, 0, 0, NULL, 0, 0, 0),
    ('765', 'VENITURI DIN DIFERENTE DE CURS VALUTAR', NULL, 0, 0, NULL, 0, 0, 0);

INSERT INTO KO_JUR (COD, TITLU, TIP) VALUES
    ('JV', 'JURNAL DE VANZARI', 'V'),
    ('JC', 'JURNAL DE CUMPARARI', 'C'),
    ('JB', 'REGISTRU DE BANCA', 'B'),
    ('JR', 'REGISTRU DE CASA', 'R'),
    ('JD', 'NOTE CONTABILE DIVERSE', 'D');

-- The client account is in both Client (read by the posting) and CONTCLIENTI (the window's).
-- Amounts paid in the client's name (customs duties, earlier handling) pass through 461.
INSERT INTO KO_PAR (Client, CONTCLIENTI, CONTFURNIZORI, ContPlataBeneficiar, TVAVanzare, TVACumparare,
                    ContVenituri, CONTVAMA, VENIT, StornareNegru, JURFACCLI, JURFACSTORNO, JURFACFUR,
                    DenDepozitare, DenManipulare, DenIntocmireDVI, DenManipAnterioare, DenComision,
                    DenAsistenta, DenPlatiBeneficiar,
                    HDProcentComision, HDDVI, HDDepozitare, HDManipulare)
VALUES ('4111', '4111', '401', '461', '4427', '4426',
        '704', '446', '7', 0, 'JV', 'JV', 'JC',
        'Depozitare', 'Manipulare', 'Intocmire DVI', 'Manipulari anterioare', 'Comision',
        'Asistenta', 'Valori platite in nume beneficiar',
        1, 0, 0, 0);

-- "ROL" marks the database as already redenominated: a company made today has no old lei.
INSERT INTO KO_VAL (COD, TITLU) VALUES
    ('ROL', 'LEI VECHI'),
    ('EUR', 'EURO'),
    ('USD', 'DOLAR SUA');

INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES
    (1, '4427', 21),
    (2, '4427', 11),
    (3, '4427', 0);

INSERT INTO CV_ArticoleFixeConturi (ID_ArticolFix, Denumire, Cont) VALUES
    (7, 'ASISTENTA', '704'),
    (1, 'DEPOZITARE', '704'),
    (6, 'INTOCMIRE DVI', '704'),
    (3, 'MANIPULARE', '704'),
    (2, 'COMISION', '704'),
    (5, 'VALORI PLATITE IN NUME BENEFICIAR', '708'),
    (8, 'VALORI PLATITE IN VAMA', '461');

INSERT INTO CV_Articole_Fixe (ID_ArticolFix, Denumire, UM) VALUES
    (0, 'DEPOZITARE', 'KG/ZI'),
    (1, 'MANIPULARE', 'KG'),
    (2, 'Procent Comision', '%'),
    (3, 'NrZileGratuiteMagazinaj', 'ZILE'),
    (4, 'DVIPrimara', 'POZ'),
    (5, 'DVIComplementara', 'POZ'),
    (6, 'Asistenta', ' ');

INSERT INTO CV_Factura_Articole_Fixe (ID_ArticolFixFactura, Denumire) VALUES
    (1, 'DEPOZITARE'),
    (2, 'COMISION'),
    (3, 'MANIPULARI'),
    (4, 'VALORI PLATITE'),
    (5, 'VALORI PLATITE IN NUME BENEFICIAR'),
    (6, 'INTOCMIRE DVI'),
    (7, 'ASISTENTA'),
    (8, 'VALORI PLATITE IN VAMA');

-- The consignment lines' check reports every empty column; the window chooses which to show.
INSERT INTO SYS_ColumnRules (TableName, ColumnName, Required, AllowZeroLength) VALUES
    ('CV_Cerere_Transfer_Detalii', 'ID_CerereTransfer', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'ID_CTAntet', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'Expeditor', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'ID_Beneficiar', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'Beneficiar', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'ID_TipMarfa', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'TipMarfa', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'NrDocTransport', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'Valoare', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'ID_DevizaBeneficiar', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'NrColete', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'Greutate', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'NrDeclIntermediar', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'DataDeclIntermediar', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'ValoareIntermediar', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'ID_DevizaIntermediar', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'DataExpirare', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'MANIPULARETERT', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'UserName', 0, 0),
    ('CV_Cerere_Transfer_Detalii', 'DataValidare', 0, 0);

-- KO_INFO and KO_PAR hold exactly one row: a second row and the deletion are refused.
CREATE TRIGGER trg_KO_INFO_un_rand BEFORE INSERT ON KO_INFO
WHEN EXISTS (SELECT 1 FROM KO_INFO)
BEGIN
    SELECT RAISE(ABORT, 'KO_INFO are un singur rand');
END;

CREATE TRIGGER trg_KO_INFO_fara_stergere BEFORE DELETE ON KO_INFO
BEGIN
    SELECT RAISE(ABORT, 'Randul din KO_INFO nu poate fi sters');
END;

CREATE TRIGGER trg_KO_PAR_un_rand BEFORE INSERT ON KO_PAR
WHEN EXISTS (SELECT 1 FROM KO_PAR)
BEGIN
    SELECT RAISE(ABORT, 'KO_PAR are un singur rand');
END;

CREATE TRIGGER trg_KO_PAR_fara_stergere BEFORE DELETE ON KO_PAR
BEGIN
    SELECT RAISE(ABORT, 'Randul din KO_PAR nu poate fi sters');
END;

-- A family that articles use cannot be deleted; an unused family takes its discount tiers with it.
CREATE TRIGGER trg_G_FAMART_folosita BEFORE DELETE ON G_FAMART
WHEN EXISTS (SELECT 1 FROM G_ARTMAG WHERE FAMART = OLD.COD)
BEGIN
    SELECT RAISE(ABORT, 'Familia de articole este folosita de articole');
END;

CREATE TRIGGER trg_G_FAMART_discounturi AFTER DELETE ON G_FAMART
BEGIN
    DELETE FROM "Familii Articole - Discounturi" WHERE CODFamilie = OLD.COD;
END;
