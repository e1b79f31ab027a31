<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QObject</name>
    <message>
        <source>Test Module</source>
        <translation>Testmodul</translation>
    </message>
</context>
</TS>
