<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ClientMainWindow</name>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Login settings</source>
        <translation>Настройки аккаунта</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Package manager</source>
        <translation>Пакетный менеджер</translation>
    </message>
</context>
<context>
    <name>PackageListWidget</name>
    <message>
        <source>Check updates</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <source>Download updates</source>
        <translation>Скачать обновления</translation>
    </message>
    <message>
        <source>Failed to get package list.</source>
        <translation>Не удается получить список пакетов.</translation>
    </message>
    <message>
        <source>Error while downloading file %1 to %2.</source>
        <translation>Ошибка во время загрузки файла %1 в %2.</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Ошибка соединения с хранилищем</translation>
    </message>
</context>
</TS>
