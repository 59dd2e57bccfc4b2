-- The tables of the QuorbelPOS SQL Server store.
--
-- The program creates no table and changes no schema on SQL Server: run this
-- script once, as a user allowed to create tables, on the database that the
-- terminals will share, before choosing "SQL Server" in the program's server
-- settings. For example:
--
--     sqlcmd -S 192.168.1.10,1433 -U sa -d pos_shop -i sql/mssql_schema.sql
--
-- Running it again does no harm: a table or index that already exists is left
-- as it is, and a column added since a table was first shipped is added to a
-- table made before it (the end of this script).
--
-- Kinds of values: whole numbers are BIGINT, amounts and quantities FLOAT
-- (they come back as numbers with a fraction), texts NVARCHAR (so Arabic text
-- and apostrophes survive), and the created_at, updated_at and deleted_at
-- columns and the dates of a waiter DATETIME2. Keys: tables whose rows arrive
-- with the back office's id have a plain BIGINT key that takes the given
-- value; the others have an IDENTITY key that the database fills in;
-- LocationPriceGroup has no key. Names compare case-insensitively (the usual
-- collation of a SQL Server database), so "contacts" reaches Contacts.
--
-- Sales, their lines and their payments are written in one transaction that
-- holds an application lock (sp_getapplock) while it takes the next invoice
-- number: the login needs no right beyond reading and writing these tables.

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

IF OBJECT_ID(N'dbo.auth_requirements', N'U') IS NULL
CREATE TABLE [dbo].[auth_requirements] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_auth_requirements] PRIMARY KEY,
    [network_url] NVARCHAR(MAX) NOT NULL,
    [client_id] NVARCHAR(MAX) NOT NULL,
    [client_secret] NVARCHAR(MAX) NOT NULL
);
GO

IF OBJECT_ID(N'dbo.auth_response', N'U') IS NULL
CREATE TABLE [dbo].[auth_response] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_auth_response] PRIMARY KEY,
    [username] NVARCHAR(MAX) NOT NULL,
    [password] NVARCHAR(MAX) NOT NULL,
    [token] NVARCHAR(MAX) NOT NULL
);
GO

IF OBJECT_ID(N'dbo.brands', N'U') IS NULL
CREATE TABLE [dbo].[brands] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_brands] PRIMARY KEY,
    [business_id] BIGINT NULL,
    [name] NVARCHAR(MAX) NULL,
    [description] NVARCHAR(MAX) NULL,
    [created_by] BIGINT NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL,
    [deleted_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.BusinessLocations', N'U') IS NULL
CREATE TABLE [dbo].[BusinessLocations] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_BusinessLocations] PRIMARY KEY,
    [business_id] BIGINT NULL,
    [location_id] NVARCHAR(MAX) NULL,
    [name] NVARCHAR(MAX) NULL,
    [landmark] NVARCHAR(MAX) NULL,
    [country] NVARCHAR(MAX) NULL,
    [state] NVARCHAR(MAX) NULL,
    [city] NVARCHAR(MAX) NULL,
    [zip_code] NVARCHAR(MAX) NULL,
    [invoice_scheme_id] BIGINT NULL,
    [sale_invoice_scheme_id] BIGINT NULL,
    [invoice_layout_id] BIGINT NULL,
    [sale_invoice_layout_id] BIGINT NULL,
    [selling_price_group_id] BIGINT NULL,
    [print_receipt_on_invoice] BIGINT NULL,
    [receipt_printer_type] NVARCHAR(MAX) NULL,
    [printer_id] BIGINT NULL,
    [mobile] NVARCHAR(MAX) NULL,
    [alternate_number] NVARCHAR(MAX) NULL,
    [email] NVARCHAR(MAX) NULL,
    [website] NVARCHAR(MAX) NULL,
    [featured_products] NVARCHAR(MAX) NULL,
    [is_active] BIGINT NULL,
    [custom_field1] NVARCHAR(MAX) NULL,
    [custom_field2] NVARCHAR(MAX) NULL,
    [custom_field3] NVARCHAR(MAX) NULL,
    [custom_field4] NVARCHAR(MAX) NULL,
    [accounting_default_map] NVARCHAR(MAX) NULL,
    [deleted_at] DATETIME2(6) NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.cash_drawer_history', N'U') IS NULL
CREATE TABLE [dbo].[cash_drawer_history] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_cash_drawer_history] PRIMARY KEY,
    [username] NVARCHAR(MAX) NOT NULL,
    [reason] NVARCHAR(MAX) NULL,
    [opening_date] NVARCHAR(MAX) NOT NULL,
    [opening_time] NVARCHAR(MAX) NOT NULL,
    [created_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.combo_variations', N'U') IS NULL
CREATE TABLE [dbo].[combo_variations] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_combo_variations] PRIMARY KEY,
    [variation_id] BIGINT NULL,
    [quantity] BIGINT NULL,
    [unit_id] BIGINT NULL,
    [product_id] BIGINT NULL
);
GO

IF OBJECT_ID(N'dbo.Contacts', N'U') IS NULL
CREATE TABLE [dbo].[Contacts] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_Contacts] PRIMARY KEY,
    [business_id] BIGINT NULL,
    [type] NVARCHAR(MAX) NULL,
    [contact_type] NVARCHAR(MAX) NULL,
    [supplier_business_name] NVARCHAR(MAX) NULL,
    [name] NVARCHAR(MAX) NULL,
    [prefix] NVARCHAR(MAX) NULL,
    [first_name] NVARCHAR(MAX) NULL,
    [middle_name] NVARCHAR(MAX) NULL,
    [last_name] NVARCHAR(MAX) NULL,
    [email] NVARCHAR(MAX) NULL,
    [contact_id] NVARCHAR(MAX) NULL,
    [contact_status] NVARCHAR(MAX) NULL,
    [tax_number] NVARCHAR(MAX) NULL,
    [city] NVARCHAR(MAX) NULL,
    [state] NVARCHAR(MAX) NULL,
    [country] NVARCHAR(MAX) NULL,
    [address_line_1] NVARCHAR(MAX) NULL,
    [address_line_2] NVARCHAR(MAX) NULL,
    [zip_code] NVARCHAR(MAX) NULL,
    [dob] NVARCHAR(MAX) NULL,
    [mobile] NVARCHAR(MAX) NULL,
    [landline] NVARCHAR(MAX) NULL,
    [alternate_number] NVARCHAR(MAX) NULL,
    [pay_term_number] BIGINT NULL,
    [pay_term_type] NVARCHAR(MAX) NULL,
    [credit_limit] FLOAT NULL,
    [created_by] BIGINT NULL,
    [balance] FLOAT NULL,
    [total_rp] BIGINT NULL,
    [total_rp_used] BIGINT NULL,
    [total_rp_expired] BIGINT NULL,
    [is_default] BIGINT NULL,
    [shipping_address] NVARCHAR(MAX) NULL,
    [shipping_custom_field_details] NVARCHAR(MAX) NULL,
    [is_export] BIGINT NULL,
    [export_custom_field_1] NVARCHAR(MAX) NULL,
    [export_custom_field_2] NVARCHAR(MAX) NULL,
    [export_custom_field_3] NVARCHAR(MAX) NULL,
    [export_custom_field_4] NVARCHAR(MAX) NULL,
    [export_custom_field_5] NVARCHAR(MAX) NULL,
    [export_custom_field_6] NVARCHAR(MAX) NULL,
    [position] NVARCHAR(MAX) NULL,
    [customer_group_id] BIGINT NULL,
    [custom_field1] NVARCHAR(MAX) NULL,
    [custom_field2] NVARCHAR(MAX) NULL,
    [custom_field3] NVARCHAR(MAX) NULL,
    [custom_field4] NVARCHAR(MAX) NULL,
    [custom_field5] NVARCHAR(MAX) NULL,
    [custom_field6] NVARCHAR(MAX) NULL,
    [custom_field7] NVARCHAR(MAX) NULL,
    [custom_field8] NVARCHAR(MAX) NULL,
    [custom_field9] NVARCHAR(MAX) NULL,
    [custom_field10] NVARCHAR(MAX) NULL,
    [deleted_at] DATETIME2(6) NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.expense_categories', N'U') IS NULL
CREATE TABLE [dbo].[expense_categories] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_expense_categories] PRIMARY KEY,
    [name] NVARCHAR(MAX) NULL,
    [code] NVARCHAR(MAX) NULL
);
GO

IF OBJECT_ID(N'dbo.LocationPriceGroup', N'U') IS NULL
CREATE TABLE [dbo].[LocationPriceGroup] (
    [service_id] BIGINT NULL,
    [location_id] BIGINT NULL,
    [price] BIGINT NULL
);
GO

IF OBJECT_ID(N'dbo.PaymentMethods', N'U') IS NULL
CREATE TABLE [dbo].[PaymentMethods] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_PaymentMethods] PRIMARY KEY,
    [business_location_id] BIGINT NULL,
    [name] NVARCHAR(MAX) NULL,
    [label] NVARCHAR(MAX) NULL,
    [account_id] NVARCHAR(MAX) NULL
);
GO

IF OBJECT_ID(N'dbo.payments', N'U') IS NULL
CREATE TABLE [dbo].[payments] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_payments] PRIMARY KEY,
    [sell_id] BIGINT NULL,
    [account_id] BIGINT NULL,
    [amount] FLOAT NULL,
    [method] NVARCHAR(MAX) NULL
);
GO

IF OBJECT_ID(N'dbo.product_locations', N'U') IS NULL
CREATE TABLE [dbo].[product_locations] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_product_locations] PRIMARY KEY,
    [product_id] BIGINT NULL,
    [location_id] BIGINT NULL
);
GO

IF OBJECT_ID(N'dbo.product_sell', N'U') IS NULL
CREATE TABLE [dbo].[product_sell] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_product_sell] PRIMARY KEY,
    [sell_id] BIGINT NULL,
    [product_id] BIGINT NULL,
    [product_type] NVARCHAR(MAX) NULL,
    [product_unit_id] BIGINT NULL,
    [quantity] FLOAT NULL,
    [sub_unit_id] BIGINT NULL,
    [tax_id] NVARCHAR(MAX) NULL,
    [unit_price] FLOAT NULL,
    [unit_price_inc_tax] FLOAT NULL,
    [variation_id] BIGINT NULL,
    [discount_amount] FLOAT NULL,
    [discount_type] NVARCHAR(MAX) NULL,
    [line_discount_amount] FLOAT NULL,
    [line_discount_type] NVARCHAR(MAX) NULL,
    [enable_stock] BIGINT NULL,
    [item_tax] FLOAT NULL,
    [description] NVARCHAR(MAX) NULL,
    [preparing_status] NVARCHAR(MAX) NULL
);
GO

IF OBJECT_ID(N'dbo.product_variations', N'U') IS NULL
CREATE TABLE [dbo].[product_variations] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_product_variations] PRIMARY KEY,
    [product_id] BIGINT NULL,
    [template_name] NVARCHAR(MAX) NULL,
    [variation_id] BIGINT NULL,
    [variation_name] NVARCHAR(MAX) NULL,
    [sub_sku] NVARCHAR(MAX) NULL,
    [dpp_inc_tax] FLOAT NULL,
    [sp_inc_tax] FLOAT NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.products', N'U') IS NULL
CREATE TABLE [dbo].[products] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_products] PRIMARY KEY,
    [name] NVARCHAR(MAX) NULL,
    [business_id] BIGINT NULL,
    [type] NVARCHAR(MAX) NULL,
    [secondary_unit_id] BIGINT NULL,
    [enable_stock] BIGINT NULL,
    [alert_quantity] FLOAT NULL,
    [sku] NVARCHAR(MAX) NULL,
    [barcode_type] NVARCHAR(MAX) NULL,
    [expiry_period] FLOAT NULL,
    [expiry_period_type] NVARCHAR(MAX) NULL,
    [enable_sr_no] BIGINT NULL,
    [weight] FLOAT NULL,
    [product_custom_field1] NVARCHAR(MAX) NULL,
    [product_custom_field2] NVARCHAR(MAX) NULL,
    [product_custom_field3] NVARCHAR(MAX) NULL,
    [product_custom_field4] NVARCHAR(MAX) NULL,
    [product_custom_field5] NVARCHAR(MAX) NULL,
    [image] NVARCHAR(MAX) NULL,
    [product_description] NVARCHAR(MAX) NULL,
    [kitchen_id] BIGINT NULL,
    [created_by] BIGINT NULL,
    [preparation_time_in_minutes] BIGINT NULL,
    [warranty_id] BIGINT NULL,
    [is_inactive] BIGINT NULL,
    [not_for_selling] BIGINT NULL,
    [image_url] NVARCHAR(MAX) NULL,
    [brand_id] BIGINT NULL,
    [unit_id] BIGINT NULL,
    [category_id] BIGINT NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

-- What the tills know of each sale's posts to the back office, shared by
-- every till on this database (the program writes here; it creates nothing):
-- the key every post of the sale carries, and whether a post left without a
-- definite answer. state: 0 may be sent (not sent, or refused), 1 sent with
-- the answer unknown (no till sends it again unasked), 2 on the back office
-- without its id (never sent again). taken: 1 when that unknown answer said
-- the invoice number is taken. Keyed by the sale's id in sells, never by
-- its invoice number. Added after the first release: run this script again
-- on a database made before it.
IF OBJECT_ID(N'dbo.sale_posts', N'U') IS NULL
CREATE TABLE [dbo].[sale_posts] (
    [sell_id] BIGINT NOT NULL CONSTRAINT [PK_sale_posts] PRIMARY KEY,
    [post_key] NVARCHAR(MAX) NOT NULL,
    [state] BIGINT NOT NULL,
    [taken] BIGINT NOT NULL,
    [sale_stamp] NVARCHAR(MAX) NULL
);
GO

IF OBJECT_ID(N'dbo.sells', N'U') IS NULL
CREATE TABLE [dbo].[sells] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_sells] PRIMARY KEY,
    [invoice_no] NVARCHAR(MAX) NULL,
    [contact_id] BIGINT NULL,
    [discount_amount] FLOAT NULL,
    [discount_type] NVARCHAR(MAX) NULL,
    [final_total] FLOAT NULL,
    [is_quotation] BIGINT NULL,
    [is_suspend] BIGINT NULL,
    [location_id] BIGINT NULL,
    [res_waiter_id] BIGINT NULL,
    [status] NVARCHAR(MAX) NULL,
    [tax_rate_id] BIGINT NULL,
    [types_of_service_id] BIGINT NULL,
    [is_sync] BIGINT NULL,
    [online_sale_id] BIGINT NULL,
    [shipping_charge] FLOAT NULL,
    [packing_charge] FLOAT NULL,
    [res_table_id] BIGINT NULL,
    [deleted_at] DATETIME2(6) NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.tables', N'U') IS NULL
CREATE TABLE [dbo].[tables] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_tables] PRIMARY KEY,
    [business_id] BIGINT NULL,
    [location_id] BIGINT NULL,
    [name] NVARCHAR(MAX) NULL,
    [description] NVARCHAR(MAX) NULL,
    [created_by] BIGINT NULL,
    [deleted_at] DATETIME2(6) NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.taxonomies', N'U') IS NULL
CREATE TABLE [dbo].[taxonomies] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_taxonomies] PRIMARY KEY,
    [name] NVARCHAR(MAX) NULL,
    [business_id] BIGINT NULL,
    [short_code] NVARCHAR(MAX) NULL,
    [parent_id] BIGINT NULL,
    [created_by] BIGINT NULL,
    [category_type] NVARCHAR(MAX) NULL,
    [description] NVARCHAR(MAX) NULL,
    [slug] NVARCHAR(MAX) NULL,
    [deleted_at] DATETIME2(6) NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.TypesOfService', N'U') IS NULL
CREATE TABLE [dbo].[TypesOfService] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_TypesOfService] PRIMARY KEY,
    [name] NVARCHAR(MAX) NULL,
    [description] NVARCHAR(MAX) NULL,
    [business_id] BIGINT NULL,
    [packing_charge] FLOAT NULL,
    [packing_charge_type] NVARCHAR(MAX) NULL,
    [enable_custom_fields] BIGINT NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.units', N'U') IS NULL
CREATE TABLE [dbo].[units] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_units] PRIMARY KEY,
    [business_id] BIGINT NULL,
    [actual_name] NVARCHAR(MAX) NULL,
    [short_name] NVARCHAR(MAX) NULL,
    [allow_decimal] BIGINT NULL,
    [base_unit_id] BIGINT NULL,
    [base_unit_multiplier] FLOAT NULL,
    [created_by] BIGINT NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL,
    [deleted_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.waiters', N'U') IS NULL
CREATE TABLE [dbo].[waiters] (
    [id] BIGINT NOT NULL CONSTRAINT [PK_waiters] PRIMARY KEY,
    [user_type] NVARCHAR(MAX) NULL,
    [surname] NVARCHAR(MAX) NULL,
    [first_name] NVARCHAR(MAX) NULL,
    [last_name] NVARCHAR(MAX) NULL,
    [username] NVARCHAR(MAX) NULL,
    [email] NVARCHAR(MAX) NULL,
    [language] NVARCHAR(MAX) NULL,
    [contact_no] NVARCHAR(MAX) NULL,
    [address] NVARCHAR(MAX) NULL,
    [business_id] BIGINT NULL,
    [available_at] DATETIME2(6) NULL,
    [paused_at] DATETIME2(6) NULL,
    [max_sales_discount_percent] FLOAT NULL,
    [allow_login] BIGINT NULL,
    [status] NVARCHAR(MAX) NULL,
    [is_enable_service_staff_pin] BIGINT NULL,
    [service_staff_pin] NVARCHAR(MAX) NULL,
    [crm_contact_id] BIGINT NULL,
    [is_cmmsn_agnt] BIGINT NULL,
    [cmmsn_percent] FLOAT NULL,
    [selected_contacts] BIGINT NULL,
    [dob] DATETIME2(6) NULL,
    [gender] NVARCHAR(MAX) NULL,
    [marital_status] NVARCHAR(MAX) NULL,
    [blood_group] NVARCHAR(MAX) NULL,
    [contact_number] NVARCHAR(MAX) NULL,
    [alt_number] NVARCHAR(MAX) NULL,
    [family_number] NVARCHAR(MAX) NULL,
    [fb_link] NVARCHAR(MAX) NULL,
    [twitter_link] NVARCHAR(MAX) NULL,
    [social_media_1] NVARCHAR(MAX) NULL,
    [social_media_2] NVARCHAR(MAX) NULL,
    [permanent_address] NVARCHAR(MAX) NULL,
    [current_address] NVARCHAR(MAX) NULL,
    [guardian_name] NVARCHAR(MAX) NULL,
    [custom_field_1] NVARCHAR(MAX) NULL,
    [custom_field_2] NVARCHAR(MAX) NULL,
    [custom_field_3] NVARCHAR(MAX) NULL,
    [custom_field_4] NVARCHAR(MAX) NULL,
    [bank_details] NVARCHAR(MAX) NULL,
    [id_proof_name] NVARCHAR(MAX) NULL,
    [id_proof_number] NVARCHAR(MAX) NULL,
    [deleted_at] DATETIME2(6) NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

IF OBJECT_ID(N'dbo.warranties', N'U') IS NULL
CREATE TABLE [dbo].[warranties] (
    [id] BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_warranties] PRIMARY KEY,
    [business_id] BIGINT NULL,
    [name] NVARCHAR(MAX) NULL,
    [description] NVARCHAR(MAX) NULL,
    [duration] BIGINT NULL,
    [duration_type] NVARCHAR(MAX) NULL,
    [duration_display] NVARCHAR(MAX) NULL,
    [created_at] DATETIME2(6) NULL,
    [updated_at] DATETIME2(6) NULL
);
GO

-- The only indexes besides the keys: the sales list reads each sale's lines
-- and payments by sell_id, which without them scans both tables once per sale;
-- the product grid and the kitchen cards read variations by product_id and by
-- variation_id.

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_product_sell_sell_id' AND object_id = OBJECT_ID(N'dbo.product_sell'))
CREATE INDEX [IX_product_sell_sell_id] ON [dbo].[product_sell] ([sell_id]);
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_payments_sell_id' AND object_id = OBJECT_ID(N'dbo.payments'))
CREATE INDEX [IX_payments_sell_id] ON [dbo].[payments] ([sell_id]);
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_product_variations_product_id' AND object_id = OBJECT_ID(N'dbo.product_variations'))
CREATE INDEX [IX_product_variations_product_id] ON [dbo].[product_variations] ([product_id]);
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_product_variations_variation_id' AND object_id = OBJECT_ID(N'dbo.product_variations'))
CREATE INDEX [IX_product_variations_variation_id] ON [dbo].[product_variations] ([variation_id]);
GO

-- Columns added since their table was first shipped, each only where it is
-- missing. sale_posts.sale_stamp: the sale's created_at as text, so that a
-- row an earlier sale of the same id left is told from this sale's own; a
-- database without it keeps working, but a sale another till claims the
-- moment it is stored may get a second key.

IF COL_LENGTH(N'dbo.sale_posts', N'sale_stamp') IS NULL
ALTER TABLE [dbo].[sale_posts] ADD [sale_stamp] NVARCHAR(MAX) NULL;
GO
