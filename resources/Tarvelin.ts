<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AdminMainWindow</name>
    <message>
        <source>Users</source>
        <translation>Пользователи</translation>
    </message>
    <message>
        <source>Packages</source>
        <translation>Пакеты</translation>
    </message>
    <message>
        <source>Message log</source>
        <translation>Журнал сообщений</translation>
    </message>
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
        <source>Package creation</source>
        <translation>Создание пакетов</translation>
    </message>
</context>
<context>
    <name>TableEditWidget</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Sync changes</source>
        <translation>Записать изменения на сервер</translation>
    </message>
    <message>
        <source>Update from remote</source>
        <translation>Скачать с сервера</translation>
    </message>
</context>
<context>
    <name>FilesTableEditWidget</name>
    <message>
        <source>Upload file</source>
        <translation>Загрузить файл</translation>
    </message>
    <message>
        <source>Download file</source>
        <translation>Скачать файл</translation>
    </message>
</context>
<context>
    <name>LocalFilesWidget</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Refresh local</source>
        <translation>Проверить локальные версии</translation>
    </message>
    <message>
        <source>Upload files</source>
        <translation>Загрузить файлы</translation>
    </message>
</context>
</TS>
