<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>DeviceTableView</name>
    <message><source>Select</source><translation>Установить флаг</translation></message>
    <message><source>Deselect</source><translation>Снять флаг</translation></message>
    <message><source>Space</source><translation>Пробел</translation></message>
    <message><source>Add</source><translation>Добавить</translation></message>
    <message><source>Remove</source><translation>Удалить</translation></message>
    <message><source>Clear</source><translation>Очистить</translation></message>
    <message><source>Fill values</source><translation>Заполнить</translation></message>
    <message><source>Repeat values</source><translation>Повторить значения</translation></message>
    <message><source>Undo</source><translation>Отменить</translation></message>
    <message><source>Redo</source><translation>Повторить</translation></message>
    <message><source>Move up</source><translation>Переместить выше</translation></message>
    <message><source>Move down</source><translation>Переместить ниже</translation></message>
    <message><source>Reorder dependencies</source><translation>Пересортировать зависимости</translation></message>
    <message><source>Hide selected columns</source><translation>Скрыть выделенные столбцы</translation></message>
    <message><source>Show all columns</source><translation>Показать все столбцы</translation></message>
    <message><source>Goto template</source><translation>Перейти к шаблону</translation></message>
    <message><source>Goto binding</source><translation>Перейти к привязке</translation></message>
    <message><source>Table</source><translation>Таблица</translation></message>
</context>
<context>
    <name>TableDelegate</name>
    <message><source>Invalid symbol entered.</source><translation>Введён недопустимый символ.</translation></message>
</context>
<context>
    <name>EditorDialog</name>
    <message><source>Ok</source><translation>Ок</translation></message>
    <message><source>Cancel</source><translation>Отмена</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>No</source><translation>Нет</translation></message>
    <message><source>Yes</source><translation>Да</translation></message>
</context>
</TS>
