<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Add file ...</source>
        <translation>Datei hinzufügen ...</translation>
    </message>
    <message>
        <source>Show DEMO</source>
        <translation>DEMO zeigen</translation>
    </message>
</context>
</TS>
