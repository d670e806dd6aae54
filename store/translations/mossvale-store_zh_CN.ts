<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>StoreText</name>
    <message>
        <source>The draft %1 is no regular file of a draft&apos;s size; it is not read.</source>
        <translation>草稿 %1 不是一个正常大小的普通文件，没有读取。</translation>
    </message>
    <message>
        <source>The draft %1 is in the clear although the diary is encrypted: the program did not write it, and it is not offered.</source>
        <translation>日记已经加密，草稿 %1 却没有加密：它不是本程序写的，所以不恢复。</translation>
    </message>
    <message>
        <source>a query the record source does not understand: %1</source>
        <translation>无法理解的查询语句: %1</translation>
    </message>
    <message>
        <source>a date that cannot be read: %1</source>
        <translation>无法识别的日期: %1</translation>
    </message>
    <message>
        <source>cannot give the diary an identity</source>
        <translation>无法给日记一个标识</translation>
    </message>
    <message>
        <source>no permission to read the diary file %1</source>
        <translation>没有权限读取日记文件 %1</translation>
    </message>
    <message>
        <source>cannot open the diary file %1</source>
        <translation>无法打开日记文件 %1</translation>
    </message>
    <message>
        <source>%1 exists already and is never overwritten</source>
        <translation>%1 已经存在, 不会覆盖它</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>无法创建 %1</translation>
    </message>
    <message>
        <source>the diary file %1 is damaged: %2</source>
        <translation>日记文件 %1 已损坏: %2</translation>
    </message>
    <message>
        <source>the diary file %1 is no database file: %2</source>
        <translation>日记文件 %1 不是数据库文件: %2</translation>
    </message>
    <message>
        <source>the diary file %1 is held by another program: %2</source>
        <translation>日记文件 %1 正被另一个程序占用: %2</translation>
    </message>
    <message>
        <source>cannot read the diary file %1</source>
        <translation>无法读取日记文件 %1</translation>
    </message>
    <message>
        <source>%1 is a folder, not a diary file</source>
        <translation>%1 是一个文件夹, 不是日记文件</translation>
    </message>
    <message>
        <source>there is no diary file %1</source>
        <translation>找不到日记文件 %1</translation>
    </message>
    <message>
        <source>the diary file %1 is empty (0 bytes): it holds no diary</source>
        <translation>日记文件 %1 是空的 (0 字节), 里面没有日记</translation>
    </message>
    <message>
        <source>the diary file %1 has no table %2</source>
        <translation>日记文件 %1 里没有表 %2</translation>
    </message>
    <message>
        <source>the table %2 of the diary file %1 has no field %3</source>
        <translation>日记文件 %1 的表 %2 里没有字段 %3</translation>
    </message>
    <message>
        <source>The password library cannot start.</source>
        <translation>无法初始化密码库。</translation>
    </message>
    <message>
        <source>No guarded memory could be had for the key.</source>
        <translation>无法取得存放密钥的受保护内存。</translation>
    </message>
    <message>
        <source>Cannot encrypt the diary: padding failed.</source>
        <translation>无法加密日记: 填充失败。</translation>
    </message>
    <message>
        <source>the diary&apos;s key envelope is damaged: %1</source>
        <translation>日记的密钥信封已损坏: %1</translation>
    </message>
    <message>
        <source>it does not begin as one</source>
        <translation>开头不对</translation>
    </message>
    <message>
        <source>it has the wrong number of fields</source>
        <translation>字段个数不对</translation>
    </message>
    <message>
        <source>its checksum does not match</source>
        <translation>校验和不符</translation>
    </message>
    <message>
        <source>its settings cannot be read</source>
        <translation>参数不对</translation>
    </message>
    <message>
        <source>its settings are out of range</source>
        <translation>参数超出范围</translation>
    </message>
    <message>
        <source>a field is not base64</source>
        <translation>字段编码不对</translation>
    </message>
    <message>
        <source>Out of memory: no key could be derived from the password.</source>
        <translation>内存不足, 无法由密码算出密钥。</translation>
    </message>
    <message>
        <source>the entry of %1 is encrypted; it takes the diary&apos;s password to read it</source>
        <translation>%1 的日记是加密的, 需要日记的密码才能读取</translation>
    </message>
    <message>
        <source>the entry of %1 is damaged and cannot be read</source>
        <translation>%1 的日记已损坏, 无法读取</translation>
    </message>
    <message>
        <source>cannot read the diary table</source>
        <translation>无法读取日记表</translation>
    </message>
    <message>
        <source>The entry&apos;s row is gone, or has another date now.</source>
        <translation>这一行日记已经不在了, 或者换了日期。</translation>
    </message>
    <message>
        <source>cannot encrypt the diary anew</source>
        <translation>无法重新加密日记</translation>
    </message>
    <message>
        <source>cannot write %1 to the disk</source>
        <translation>无法把 %1 写到磁盘上</translation>
    </message>
    <message>
        <source>the diary could not be copied; nothing was changed</source>
        <translation>无法复制日记, 什么也没有改动</translation>
    </message>
    <message>
        <source>cannot encrypt the diary %1</source>
        <translation>无法加密日记 %1</translation>
    </message>
    <message>
        <source>the encrypted copy does not open with the password</source>
        <translation>加密后的副本用这个密码打不开</translation>
    </message>
    <message>
        <source>the encrypted copy holds texts that do not open</source>
        <translation>加密后的副本里有打不开的日记</translation>
    </message>
    <message>
        <source>cannot rename %1 to %2</source>
        <translation>无法把 %1 改名为 %2</translation>
    </message>
    <message>
        <source>There is no current row.</source>
        <translation>没有当前记录。</translation>
    </message>
    <message>
        <source>No row is being edited or added.</source>
        <translation>没有正在修改或新增的记录。</translation>
    </message>
    <message>
        <source>The record source has no field %1</source>
        <translation>记录源里没有字段 %1</translation>
    </message>
    <message>
        <source>The diary is encrypted and its password has not been given.</source>
        <translation>日记是加密的, 还没有输入密码。</translation>
    </message>
    <message>
        <source>The diary file&apos;s password table holds no password.</source>
        <translation>日记文件的密码表里没有密码。</translation>
    </message>
    <message>
        <source>No row is added to the password table.</source>
        <translation>密码表不能新增记录。</translation>
    </message>
    <message>
        <source>An entry&apos;s date is set only when the entry is added.</source>
        <translation>日记的日期只能在新增时设定。</translation>
    </message>
    <message>
        <source>No row of the password table is deleted.</source>
        <translation>密码表的记录不能删除。</translation>
    </message>
    <message>
        <source>No database file is set.</source>
        <translation>没有设置数据库文件。</translation>
    </message>
    <message>
        <source>A record source reads the diary table and the password table only: %1</source>
        <translation>记录源只读日记表和密码表: %1</translation>
    </message>
    <message>
        <source>The record source is not open.</source>
        <translation>记录源还没有打开。</translation>
    </message>
    <message>
        <source>Out of memory: the password could not be hashed.</source>
        <translation>内存不足, 无法计算密码。</translation>
    </message>
    <message>
        <source>the backup was stopped; no backup was left</source>
        <translation>备份被中止, 没有留下备份</translation>
    </message>
    <message>
        <source>another program kept the diary file busy; no backup was made</source>
        <translation>日记文件一直被另一个程序占用, 没有做备份</translation>
    </message>
    <message>
        <source>the backup %1 failed SQLite&apos;s integrity check: %2</source>
        <translation>备份 %1 没有通过 SQLite 的完整性检查: %2</translation>
    </message>
    <message>
        <source>cannot back up the diary</source>
        <translation>无法备份日记</translation>
    </message>
    <message>
        <source>cannot check the backup</source>
        <translation>无法检查备份</translation>
    </message>
    <message>
        <source>the entry of %1 is stored in the clear in a diary whose texts are all encrypted: it was not written by the program</source>
        <translation>%1 的日记没有加密，而日记的内容全部加密了：它不是本程序写的</translation>
    </message>
    <message>
        <source>The draft %1 is damaged or belongs to another key.</source>
        <translation>草稿 %1 已损坏, 或者属于另一把密钥。</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>cannot remove %1</source>
        <translation>无法删除 %1</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>cannot give %1 the name %2</source>
        <translation>无法把 %1 命名为 %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>cannot read the diary&apos;s change record</source>
        <translation>无法读取日记的修改记录</translation>
    </message>
    <message>
        <source>cannot write the diary&apos;s change record</source>
        <translation>无法写入日记的修改记录</translation>
    </message>
    <message>
        <source>the other copy is encrypted and this diary is not: its texts would be kept in the clear; encrypt this diary first</source>
        <translation>另一份副本是加密的，这个日记却没有加密：它的文字会以明文保存；请先加密这个日记</translation>
    </message>
    <message>
        <source>%1 is no journal of this program&apos;s; it is not read.</source>
        <translation>%1 不是本程序的修改记录文件; 没有读取它。</translation>
    </message>
</context>
</TS>
