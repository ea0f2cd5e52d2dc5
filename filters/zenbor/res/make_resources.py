# Writes the art module's describing resources (one per filter) and its filter dialogs in
# English and Russian: resources.rc2 and dialogs.rc2 beside this script, which zenbor.rc
# includes.   python3 make_resources.py
import os

HERE = os.path.dirname(__file__) or '.'

CATEGORY = 'Corvane Collection: Zenbor'

# Entry point, menu name, in export order.
FILTERS = [
    ('ENTRYPOINT', '3D Mosaic...'),
    ('ENTRYPOINT1', 'Automatic brush...'),
    ('ENTRYPOINT2', 'Texture: Canvas'),
    ('ENTRYPOINT3', 'Emboss...'),
    ('ENTRYPOINT4', 'Engrave...'),
    ('ENTRYPOINT5', 'Facetted glass...'),
    ('ENTRYPOINT6', 'Graphic pen...'),
    ('ENTRYPOINT7', 'Local contrast'),
    ('ENTRYPOINT8', 'Oil paint...'),
    ('ENTRYPOINT9', 'Note paper...'),
    ('ENTRYPOINT10', 'Texture: Old'),
    ('ENTRYPOINT11', 'Texture: Padd'),
    ('ENTRYPOINT12', 'Texture: Mosaic'),
    ('ENTRYPOINT13', 'Relief...'),
    ('ENTRYPOINT14', 'Scatter...'),
    ('ENTRYPOINT15', 'Strokes...'),
    ('ENTRYPOINT16', 'Buttonize...'),
]


def rc_string(b):
    # A byte string as an rc string literal (octal escapes for what is not plain text).
    out = ''
    for c in b:
        ch = chr(c)
        if 32 <= c < 127 and ch not in '"\\':
            out += ch
        else:
            out += '\\%03o' % c
    return '"' + out + '"'


def padded(b):
    return b + b'\0' * ((4 - len(b) % 4) % 4)


def prop(key, data):
    return '    0x3842494DL, 0x%08XL, 0L, %dL, %s' % (int.from_bytes(key.encode(), 'big'), len(data), rc_string(data))


def pipl():
    lines = ['// Describing resources: one per filter (ids 1 to 17 in export order), all in one',
             '// category. Properties: kind, name, category, version, entry point, modes (grey, RGB,',
             '// CMYK, HSL, HSB, multichannel, duotone, Lab) and case information for all seven cases',
             '// (input and output handling 1, no flags: every filter keeps to the selection).',
             '// Written by res/make_resources.py.', '']
    for i, (entry, name) in enumerate(FILTERS, 1):
        n = name.encode()
        c = CATEGORY.encode()
        lines += ['%d PIPL' % i, 'BEGIN', '    1, 0L, 7L,',
                  '    0x3842494DL, 0x6B696E64L, 0L, 4L, 0x3842464DL,',
                  prop('name', padded(bytes([len(n)]) + n)) + ',',
                  prop('catg', padded(bytes([len(c)]) + c)) + ',',
                  '    0x3842494DL, 0x76657273L, 0L, 4L, 0x00040000L,',
                  prop('wx86', padded(entry.encode() + b'\0')) + ',',
                  '    0x3842494DL, 0x6D6F6465L, 0L, 4L, 0xC05F, 0,',
                  '    0x3842494DL, 0x66696369L, 0L, 28L, 0x00000101L, 0x00000101L, 0x00000101L,',
                  '        0x00000101L, 0x00000101L, 0x00000101L, 0x00000101L',
                  'END', '']
    return '\n'.join(lines)


# ---- dialogs ----------------------------------------------------------------------------

EN = {
    'preview': '&Preview', 'ok': 'OK', 'cancel': 'Cancel', 'help': '&Help',
    144: '3D Mosaic parameters', 145: 'Automatic brush parameters', 146: 'Emboss parameters',
    147: 'Engrave parameters', 148: 'Facetted glass parameters', 149: 'Graphic pen parameters',
    150: 'Note paper parameters', 151: 'Relief parameters', 152: 'Strokes parameters',
    153: 'Scatter parameters', 154: 'Buttonize parameters',
    'oil': 'Oil paint parameters',
    'm1': 'Horizontal size (2...32):', 'm2': 'Vertical size (2...32):', 'm3': 'Border', 'm3r': '(0...8)',
    'm4': 'Relief(1...100):', 'm5': 'Defect (0...100):',
    'b1': 'Brush &size (4...100):', 'b2': 'Brush &aspect (5...100):', 'b3': 'Brush &edge (0...10)',
    'b4': 'Brush an&gle (0...180):', 'b5': 'Brush &type (click on this window to select brush):',
    'b6': 'Angle a&uto selection',
    'emboss': 'Angle of sun (0...360):', 'engrave': '&Brightness (0...100):', 'fglass': 'Size (1...100):',
    'grpen': 'Angle of strokes (0...180):',
    'n1': '&Contrast (1...100):', 'n2': '&Relief (1...100):', 'n3': '&Grain (1...100):',
    'r1': '&Brightness (1...100):', 'r2': '&Smoothness (1...100):',
    'scat': '&Strength (1...100):', 'strokes': 'Strength (1...100):',
    'bz1': '&Border size (1...100):', 'bz2': 'P&ressed',
}
RU = {
    'preview': '&Просмотр', 'ok': 'OK', 'cancel': 'Отмена', 'help': '&Справка',
    144: 'Параметры объёмной мозаики', 145: 'Параметры автоматической кисти', 146: 'Параметры тиснения',
    147: 'Параметры гравюры', 148: 'Параметры гранёного стекла', 149: 'Параметры графического пера',
    150: 'Параметры почтовой бумаги', 151: 'Параметры рельефа', 152: 'Параметры штрихов',
    153: 'Параметры рассеивания', 154: 'Параметры кнопки',
    'oil': 'Параметры масляной живописи',
    'm1': 'Размер по горизонтали (2...32):', 'm2': 'Размер по вертикали (2...32):', 'm3': 'Кайма',
    'm3r': '(0...8)', 'm4': 'Рельеф (1...100):', 'm5': 'Дефекты (0...100):',
    'b1': '&Размер кисти (4...100):', 'b2': '&Сжатие кисти (5...100):', 'b3': '&Край кисти (0...10)',
    'b4': '&Угол кисти (0...180):', 'b5': '&Тип кисти (щёлкните по рисунку, чтобы выбрать кисть):',
    'b6': '&Автовыбор угла',
    'emboss': 'Угол освещения (0...360):', 'engrave': '&Яркость (0...100):', 'fglass': 'Размер (1...100):',
    'grpen': 'Угол штрихов (0...180):',
    'n1': '&Контраст (1...100):', 'n2': '&Рельеф (1...100):', 'n3': '&Зерно (1...100):',
    'r1': '&Яркость (1...100):', 'r2': '&Сглаживание (1...100):',
    'scat': '&Сила (1...100):', 'strokes': 'Сила (1...100):',
    'bz1': '&Ширина края (1...100):', 'bz2': '&Нажата',
}

# Slider, value label, caption of the dialog base's five bindings.
SLIDERS = [('IDC_SLIDER1', 'IDC_VALUE1', 'IDC_CAPTION1'), ('IDC_SLIDER2', 'IDC_VALUE2', 'IDC_CAPTION2'),
           ('IDC_SLIDER3', 'IDC_VALUE3', 'IDC_CAPTION3'), ('IDC_SLIDER4', 'IDC_VALUE4', 'IDC_CAPTION4'),
           ('IDC_SLIDER5', 'IDC_VALUE5', 'IDC_CAPTION5')]

X = 140        # left of the parameter column
W = 156        # its width
ROW = 26       # height of one slider row


def q(s):
    return '"' + s.replace('"', '""') + '"'


def slider_row(y, slider, value, caption_id, caption):
    return ['    LTEXT %s, %s, %d, %d, %d, 9' % (q(caption), caption_id, X, y, W - 34),
            '    RTEXT "0", %s, %d, %d, 30, 9' % (value, X + W - 30, y),
            '    CONTROL "", %s, TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_TABSTOP, %d, %d, %d, 14'
            % (slider, X - 4, y + 10, W + 4)]


def dialog(idd, t, title, body, bottom):
    height = max(bottom + 6, 150)
    lines = ['%s DIALOGEX 0, 0, %d, %d' % (idd, X + W + 8, height),
             'STYLE DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU',
             'CAPTION %s' % q(title), 'FONT 8, "MS Shell Dlg"', 'BEGIN',
             '    CONTROL "", IDC_ART_PREVIEW, "Static", SS_NOTIFY | SS_SUNKEN | WS_CHILD | WS_VISIBLE, 7, 7, 124, 116',
             '    CONTROL %s, IDC_ART_PREVIEW_CHECK, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 128, 80, 10'
             % q(t['preview'])]
    lines += body
    by = height - 20
    lines += ['    DEFPUSHBUTTON %s, IDOK, %d, %d, 48, 14' % (q(t['ok']), X, by),
              '    PUSHBUTTON %s, IDCANCEL, %d, %d, 48, 14' % (q(t['cancel']), X + 54, by),
              '    PUSHBUTTON %s, IDC_DIALOG_HELP, %d, %d, 48, 14' % (q(t['help']), X + 108, by),
              'END', '']
    return lines


def sliders(t, keys, y=7):
    body = []
    for i, k in enumerate(keys):
        s, v, c = SLIDERS[i]
        body += slider_row(y, s, v, c, t[k])
        y += ROW
    return body, y


def dialogs(t):
    out = []
    # 3D Mosaic: five sliders; the border's range stands beside its caption.
    body, y = sliders(t, ['m1', 'm2', 'm3', 'm4', 'm5'])
    body.append('    LTEXT %s, IDC_RANGE3, %d, %d, 40, 9' % (q(t['m3r']), X + 60, 7 + 2 * ROW))
    out += dialog('IDD_MOSAIC3D', t, t[144], body, y + 20)
    # The brush dialog: size, aspect, edge and angle, the brush picture and automatic angle.
    y = 7
    body = []
    for (s, v, c), key, cap in zip(SLIDERS[:4], ['b1', 'b2', 'b3', 'b4'],
                                   ['IDC_SIZE_CAPTION', 'IDC_ASPECT_CAPTION', 'IDC_EDGE_CAPTION', 'IDC_ANGLE_CAPTION']):
        body += slider_row(y, s, v, cap, t[key])
        y += ROW
    body += ['    LTEXT %s, IDC_BRUSH_CAPTION, %d, %d, %d, 18' % (q(t['b5']), X, y, W - 30),
             '    CONTROL "", IDC_BRUSH_PICKER, "QdSfDIBCtl", WS_TABSTOP | WS_CHILD | WS_VISIBLE, %d, %d, 22, 20'
             % (X + W - 24, y),
             '    CONTROL %s, IDC_AUTO_ANGLE, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, %d, %d, %d, 10'
             % (q(t['b6']), X, y + 24, W)]
    out += dialog('IDD_BRUSH', t, t[145], body, y + 36 + 20)
    # Emboss: the sun's angle and its dial.
    body, y = sliders(t, ['emboss'])
    body.append('    CONTROL "", IDC_ANGLE_PICKER, "QdSfAngleClass", WS_CHILD | WS_VISIBLE, %d, %d, 36, 32' % (X + 60, y + 4))
    out += dialog('IDD_EMBOSS', t, t[146], body, y + 40 + 20)
    body, y = sliders(t, ['engrave'])
    out += dialog('IDD_ENGRAVE', t, t[147], body, y + 20)
    body, y = sliders(t, ['fglass'])
    out += dialog('IDD_FGLASS', t, t[148], body, y + 20)
    # Graphic pen: the strokes' angle and a field of strokes.
    body, y = sliders(t, ['grpen'])
    body.append('    CONTROL "", IDC_ANGLE_PICKER, "QdSfStrAngleClass", WS_CHILD | WS_VISIBLE, %d, %d, 80, 36' % (X + 38, y + 4))
    out += dialog('IDD_GRPEN', t, t[149], body, y + 44 + 20)
    body, y = sliders(t, ['n1', 'n2', 'n3'])
    out += dialog('IDD_NOTEP', t, t[150], body, y + 20)
    body, y = sliders(t, ['r1', 'r2'])
    out += dialog('IDD_RELIEF', t, t[151], body, y + 20)
    body, y = sliders(t, ['strokes'])
    out += dialog('IDD_STROKES', t, t[152], body, y + 20)
    body, y = sliders(t, ['scat'])
    out += dialog('IDD_SCATTER', t, t[153], body, y + 20)
    # Buttonize: the border and "pressed".
    body, y = sliders(t, ['bz1'])
    body.append('    CONTROL %s, IDC_PRESSED, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, %d, %d, %d, 10' % (q(t['bz2']), X, y + 4, W))
    out += dialog('IDD_BUTTONIZE', t, t[154], body, y + 16 + 20)
    out += ['STRINGTABLE', 'BEGIN', '    IDS_MODULE_CAPTION "Vellura Plug-in v.1.1"',
            '    IDS_OILPAINT_TITLE %s' % q(t['oil']), 'END', '']
    return out


def write(name, text):
    with open(os.path.join(HERE, name), 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)


write('resources.rc2', pipl())
write('dialogs.rc2', '\n'.join(
    ['// The filter dialogs and strings, English then Russian (UTF-8; zenbor.rc sets the code',
     '// page). Written by res/make_resources.py.', '',
     'LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US'] + dialogs(EN) +
    ['LANGUAGE LANG_RUSSIAN, SUBLANG_NEUTRAL'] + dialogs(RU)))
