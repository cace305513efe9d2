"""Contrast of labels on PawBolt screenshots (PNG, standard library only).

python3 tools/screenshots/contrast.py expects the --show-panel screenshots in /tmp/rf/shots;
the checks name each label, the box it sits in (fractions of the picture) and its colour, and
print the contrast ratio (WCAG formula) of the label against what lies behind it: for rimmed
white labels, the pixels just outside the letters."""
import zlib, struct, sys
def png(path):
    d=open(path,'rb').read(); assert d[:8]==b'\x89PNG\r\n\x1a\n'
    i=8; idat=b''; w=h=0
    while i<len(d):
        n=struct.unpack('>I',d[i:i+4])[0]; t=d[i+4:i+8]; c=d[i+8:i+8+n]; i+=12+n
        if t==b'IHDR': w,h,bd,ct=struct.unpack('>IIBB',c[:10]); 
        if t==b'IDAT': idat+=c
    raw=zlib.decompress(idat); bpp=4 if ct==6 else 3; stride=w*bpp
    rows=[]; prev=bytearray(stride); p=0
    for y in range(h):
        f=raw[p]; line=bytearray(raw[p+1:p+1+stride]); p+=1+stride
        for x in range(stride):
            a=line[x-bpp] if x>=bpp else 0; b=prev[x]; c=prev[x-bpp] if x>=bpp else 0
            if f==1: line[x]=(line[x]+a)&255
            elif f==2: line[x]=(line[x]+b)&255
            elif f==3: line[x]=(line[x]+((a+b)>>1))&255
            elif f==4:
                pa=abs(b-c); pb=abs(a-c); pc=abs(a+b-2*c)
                pr=a if pa<=pb and pa<=pc else (b if pb<=pc else c); line[x]=(line[x]+pr)&255
        rows.append(line); prev=line
    return w,h,bpp,rows
def lum(c):
    def ch(v):
        v/=255; return v/12.92 if v<=0.03928 else ((v+0.055)/1.055)**2.4
    return 0.2126*ch(c[0])+0.7152*ch(c[1])+0.0722*ch(c[2])
def ratio(a,b):
    la,lb=sorted((lum(a),lum(b)),reverse=True); return (la+0.05)/(lb+0.05)
def region(img,x0,y0,x1,y1):
    w,h,bpp,rows=img; px=[]
    for y in range(max(0,y0),min(h,y1)):
        r=rows[y]
        for x in range(max(0,x0),min(w,x1)):
            px.append(tuple(r[x*bpp:x*bpp+3]))
    return px
# For a label box: the label's text colour is the given colour; "behind" = the pixels of the box
# that differ most from it (the rim or the panel). Report the text colour vs the median of the
# 40% of pixels furthest from the text colour.
def check(path, name, box, text):
    img=png(path); w,h=img[0],img[1]
    x0,y0,x1,y1=[int(v*(w if i%2==0 else h)) for i,v in enumerate(box)]
    px=region(img,x0,y0,x1,y1)
    px.sort(key=lambda p: -abs(lum(p)-lum(text)))
    far=px[:max(1,len(px)*4//10)]
    far.sort(key=lum); med=far[len(far)//2]
    print(f"{path.split('/')[-1]:28s} {name:22s} text {text} behind {med} ratio {ratio(text,med):.1f}")
if __name__=='__main__':
    S='/tmp/rf/shots/'
    for size in ('1280x720','2340x1080','2520x1080'):
        f=S+f'countdown_{size}.png'
        try: check(f,'score (white, rim)',(0.42,0.0,0.58,0.12),(255,255,255)); check(f,'hit points',(0.06,0.02,0.12,0.12),(255,255,255)); check(f,'countdown',(0.3,0.3,0.7,0.6),(255,255,255))
        except FileNotFoundError: pass
        for p,boxes in (('pause',[('PAUSED (ink on cream)',(0.42,0.28,0.58,0.37),(42,34,56))]),('result',[('score (ink on cream)',(0.42,0.38,0.58,0.52),(42,34,56)),('best (brown on cream)',(0.38,0.5,0.62,0.56),(150,84,10))]),('saveme',[('NO, THANKS (ink on gold)',(0.63,0.7,0.79,0.8),(42,34,56))])):
            for name,box,col in boxes:
                try: check(S+f'{p}_{size}.png',name,box,col)
                except FileNotFoundError: pass
    print('ink on cream', round(ratio((42,34,56),(255,241,214)),1), 'ink on gold', round(ratio((42,34,56),(255,201,60)),1),
          'white on ink rim', round(ratio((255,255,255),(35,27,51)),1), 'brown on cream', round(ratio((150,84,10),(255,241,214)),1),
          'ink on white pill', round(ratio((42,34,56),(255,255,255)),1), 'OFF red on gold', round(ratio((150,30,40),(255,201,60)),1), 'ON green on gold', round(ratio((24,100,40),(255,201,60)),1),
          'white on cover', round(ratio((255,255,255),(40,32,56)),1))

def rim_check(path, name, box):
    img=png(path); w,h,bpp,rows=img
    x0,y0,x1,y1=[int(v*(w if i%2==0 else h)) for i,v in enumerate(box)]
    near=[]
    for y in range(y0,y1):
        for x in range(x0,x1):
            p=tuple(rows[y][x*bpp:x*bpp+3])
            if min(p)>=245:
                for dx,dy in ((3,0),(-3,0),(0,3),(0,-3)):
                    q=tuple(rows[y+dy][(x+dx)*bpp:(x+dx)*bpp+3])
                    if min(q)<245: near.append(q)
    near.sort(key=lum); med=near[len(near)//2]
    print(f"{path.split('/')[-1]:28s} {name:22s} white vs the pixels just outside its letters {med}: {ratio((255,255,255),med):.1f}")
for size in ('1280x720','2340x1080','2520x1080'):
    f='/tmp/rf/shots/countdown_'+size+'.png'
    rim_check(f,'score',(0.42,0.0,0.58,0.12)); rim_check(f,'hit points',(0.065,0.02,0.12,0.12)); rim_check(f,'countdown',(0.3,0.3,0.7,0.6))
