-- The delivered korvane database: its eight tables and the rows it ships with.
--
-- Column types follow one mapping throughout:
--   whole numbers              INTEGER
--   floating-point numbers     REAL (so averages divide in floating point)
--   date-times                 TEXT in the form 'yyyy-mm-dd hh:mm:ss'
--   text of at most n chars    TEXT COLLATE NOCASE CHECK(length(col) <= n)
--                              (text compares without case; over-long text is refused)
--   IDs the database assigns   INTEGER PRIMARY KEY AUTOINCREMENT (never reused)
--   IDs the program assigns    INTEGER PRIMARY KEY (the program writes max(ID) + 1)
-- Every table is STRICT: a value that is not of its column's type ('abc' in a
-- number column) is refused rather than stored as it came. Numbers must be finite,
-- and a date-time must be a real moment written in that one form: text that reads
-- back the same through julianday() (so '2024-02-30 00:00:00', '25:61:00' and
-- fractions of a second are refused).
-- Links between tables are not enforced: sales keep ClientID 0 and rows survive the
-- deletion of the rows they point to.

PRAGMA journal_mode = DELETE;
PRAGMA foreign_keys = OFF;

BEGIN;

-- One row per purchase of goods.
CREATE TABLE Purchase (
    ID          INTEGER PRIMARY KEY,
    DealTime    TEXT CHECK (DealTime IS datetime(julianday(DealTime))),
    PName       INTEGER,
    Qty         REAL CHECK (Qty BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308),
    Price       REAL CHECK (Price BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308),
    Amount      REAL CHECK (Amount BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308),
    IsPay       TEXT COLLATE NOCASE CHECK (length(IsPay) <= 1),
    Supplier    TEXT COLLATE NOCASE CHECK (length(Supplier) <= 50),
    PreparedBy  TEXT COLLATE NOCASE CHECK (length(PreparedBy) <= 50),
    Remark      TEXT COLLATE NOCASE CHECK (length(Remark) <= 255)
) STRICT;

-- One row per sales order line. PreparedBy is as wide as Operators.OpName, so
-- every operator's name can be stored.
CREATE TABLE Sale (
    ID              INTEGER PRIMARY KEY,
    OrderNo         TEXT COLLATE NOCASE CHECK (length(OrderNo) <= 30),
    ClientID        INTEGER,
    Amount          REAL CHECK (Amount BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308),
    Status          TEXT COLLATE NOCASE CHECK (length(Status) <= 10),
    Comments        TEXT COLLATE NOCASE CHECK (length(Comments) <= 200),
    ShippingMethod  TEXT COLLATE NOCASE CHECK (length(ShippingMethod) <= 10),
    OrderTime       TEXT CHECK (OrderTime IS datetime(julianday(OrderTime))),
    PayTime         TEXT CHECK (PayTime IS datetime(julianday(PayTime))),
    PName           INTEGER,
    Qty             REAL CHECK (Qty BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308),
    Price           REAL CHECK (Price BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308),
    DeliveryNo      TEXT COLLATE NOCASE CHECK (length(DeliveryNo) <= 20),
    DeliveryCmp     TEXT COLLATE NOCASE CHECK (length(DeliveryCmp) <= 10),
    isPhoneOrder    TEXT COLLATE NOCASE CHECK (length(isPhoneOrder) <= 1),
    PreparedBy      TEXT COLLATE NOCASE CHECK (length(PreparedBy) <= 50),
    Remark          TEXT COLLATE NOCASE CHECK (length(Remark) <= 10)
) STRICT;

-- One row per buyer.
CREATE TABLE Client (
    ID            INTEGER PRIMARY KEY,
    ClientClass   TEXT COLLATE NOCASE CHECK (length(ClientClass) <= 10),
    Username      TEXT COLLATE NOCASE CHECK (length(Username) <= 100),
    Alipay        TEXT COLLATE NOCASE CHECK (length(Alipay) <= 100),
    Consignee     TEXT COLLATE NOCASE CHECK (length(Consignee) <= 50),
    Address       TEXT COLLATE NOCASE CHECK (length(Address) <= 255),
    Tel           TEXT COLLATE NOCASE CHECK (length(Tel) <= 20),
    Phone         TEXT COLLATE NOCASE CHECK (length(Phone) <= 20),
    ClientRemark  TEXT COLLATE NOCASE CHECK (length(ClientRemark) <= 255),
    QQ            TEXT COLLATE NOCASE CHECK (length(QQ) <= 30),
    Email         TEXT COLLATE NOCASE CHECK (length(Email) <= 50)
) STRICT;

-- The code table behind every pick-list.
CREATE TABLE DictDetail (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Class     TEXT COLLATE NOCASE CHECK (length(Class) <= 20),
    DCode     INTEGER,
    DName     TEXT COLLATE NOCASE CHECK (length(DName) <= 50),
    DZJM      TEXT COLLATE NOCASE CHECK (length(DZJM) <= 20),
    Referred  TEXT COLLATE NOCASE CHECK (length(Referred) <= 10)
) STRICT;

-- The operators who log in. OpPassword holds a libsodium crypto_pwhash_str
-- string (at most 127 characters), so it is 255 wide, and it compares exactly
-- (letter case matters in a hash); empty means no password. A new operator takes
-- Flag '0' (listed at login) and the empty password.
CREATE TABLE Operators (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    OpName      TEXT COLLATE NOCASE CHECK (length(OpName) <= 50),
    OpPassword  TEXT DEFAULT '' CHECK (length(OpPassword) <= 255),
    AutoLogin   INTEGER,
    Flag        TEXT COLLATE NOCASE DEFAULT '0' CHECK (length(Flag) <= 1)
) STRICT;
-- Operators are found by name, so no two share one (letter case aside).
CREATE UNIQUE INDEX OperatorsOpName ON Operators (OpName COLLATE NOCASE);

-- The functions granted to each operator: a row grants its function.
CREATE TABLE Purview (
    OperID  INTEGER,
    FuncId  INTEGER,
    Flag    INTEGER
) STRICT;
CREATE UNIQUE INDEX PurviewOperFunc ON Purview (OperID, FuncId);

-- The functions that permissions control.
CREATE TABLE Func (
    FuncID    INTEGER PRIMARY KEY,
    FuncName  TEXT COLLATE NOCASE CHECK (length(FuncName) <= 50)
) STRICT;

-- Per product, the values of its last saved purchase and sale.
CREATE TABLE RecentItem (
    pID   INTEGER PRIMARY KEY,
    col1  TEXT COLLATE NOCASE CHECK (length(col1) <= 50),
    col2  TEXT COLLATE NOCASE CHECK (length(col2) <= 50),
    col3  TEXT COLLATE NOCASE CHECK (length(col3) <= 50),
    col4  TEXT COLLATE NOCASE CHECK (length(col4) <= 50)
) STRICT;

-- The lookups made for every imported order and every saved record: a code by
-- class and name (and a class's largest code), an order by its number, a buyer
-- by member name and payment account (a product's purchases: PurchaseProduct below).
CREATE INDEX DictDetailClassName ON DictDetail (Class, DName);
CREATE INDEX DictDetailClassCode ON DictDetail (Class, DCode);
CREATE INDEX SaleOrderNo ON Sale (OrderNo);
CREATE INDEX ClientBuyer ON Client (Username, Alipay);

-- Delivered rows: the administrator (no password), the three functions the menu
-- checks, granted to the administrator, and the "all" entry of the query forms.
INSERT INTO Operators (ID, OpName, OpPassword, AutoLogin, Flag) VALUES (1, 'Admin', '', 0, '0');

INSERT INTO Func (FuncID, FuncName) VALUES (6, '通用字典');
INSERT INTO Func (FuncID, FuncName) VALUES (7, '备份数据');
INSERT INTO Func (FuncID, FuncName) VALUES (8, '恢复备份');

INSERT INTO Purview (OperID, FuncId, Flag) VALUES (1, 6, 1);
INSERT INTO Purview (OperID, FuncId, Flag) VALUES (1, 7, 1);
INSERT INTO Purview (OperID, FuncId, Flag) VALUES (1, 8, 1);

INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) VALUES (1, 'All', 1, '全部', '', '');

COMMIT;

-- The stock and profit lists add up the sales and the purchases per product:
-- these indexes hand them each product's quantities and amounts in order,
-- without a sort and without reading the rows themselves.
CREATE INDEX SaleProduct ON Sale (PName, Qty, Amount);
CREATE INDEX PurchaseProduct ON Purchase (PName, Qty, Amount);
