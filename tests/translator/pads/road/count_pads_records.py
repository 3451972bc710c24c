#!/usr/bin/env python3
# Counts what a PADS PCB ASCII file holds, from its own records, for the
# real-board tests: parts, the pads their decals give, pin references of the
# connections and how many find a decal terminal of that name, signals, the
# routed segments (and how many are distinct), free texts, *LINES* items and
# their pieces, the texts of the decals of placed parts and the pieces those
# decals draw; for a PADS Logic design its sheets, texts, lines items, parts,
# signals, wires and net labels. Usage: count_pads_records.py FILE...
# It reads the sections the way the real files are written; it is a check,
# not a reader.
import sys, re
def lines_of(path):
    with open(path, 'rb') as f:
        data = f.read().decode('latin-1')
    out = []
    for l in data.split('\n'):
        l = l.rstrip('\r')
        # *REMARK* hides the rest of the line
        m = re.search(r'\*remark\*', l, re.I)
        if m: l = l[:m.start()]
        out.append(l)
    return out
SECT = ['*PCB*','*TEXT*','*LINES*','*CLUSTER*','*VIA*','*PARTDECAL*','*PARTTYPE*','*PART*','*JUMPER*','*CONNECTION*','*ROUTE*','*MISC*','*CAM*','*POUR*','*TESTPOINT*','*END*','*REUSE*']
def sections(ls):
    cur=None; res={}
    for l in ls:
        t=l.split()
        if t and t[0] in SECT:
            cur=t[0]; res.setdefault(cur,[]); continue
        if cur: res[cur].append(l)
    return res
def nonblank(ls): return [l for l in ls if l.strip()]
def parse_decals(ls):
    ls=nonblank(ls); i=0; dec={}
    while i < len(ls):
        h=ls[i].split(); i+=1
        name=h[0]; pieces,terms,stacks=int(h[4]),int(h[5]),int(h[6])
        texts=int(h[7]) if len(h)>7 else 0; labels=int(h[8]) if len(h)>8 else 0
        kinds=[]
        for p in range(pieces):
            ph=ls[i].split(); i+=1; kinds.append(ph[0]); n=int(ph[1])
            i+=n
            # pieces may carry extra text lines? (KEEPOUT etc: no)
        i+=3*texts+3*labels
        tn=[]
        for t in range(terms):
            tt=ls[i].split(); i+=1; assert tt[0][0] in 'Tt', (name, ls[i-1])
            tn.append(tt[4] if len(tt)>4 else str(t+1))
        st={}
        for s in range(stacks):
            sh=ls[i].split(); i+=1; assert sh[0]=='PAD',(name,sh)
            st[int(sh[1])]=ls[i:i+int(sh[2])]; i+=int(sh[2])
        dec[name]=dict(terms=tn,kinds=kinds,stacks=st)
    return dec
def parse_parttypes(ls):
    pt={}
    ls=nonblank(ls); i=0
    while i<len(ls):
        h=ls[i].split(); i+=1
        # name decal [units] family counts...
        name,decal=h[0],h[1]
        rest=h[3:] if len(h)>2 and h[2].upper() in ('I','M') else h[2:]
        counts=[]
        for w in rest[1:]:
            if not re.match(r'^-?\d+$',w): break
            counts.append(int(w))
        # four counts and a fifth, or the older header of one count fewer
        pinnames=counts[3] if len(counts)>=5 else (counts[2] if len(counts)>=3 else 0)
        body=[]
        # the body: attribute, gate, signal-pin and pin-name lines up to the next header
        while i<len(ls) and (ls[i].startswith(('G ','S ','"','SIGPIN')) or re.match(r'^\s*\S+\.\d+\.',ls[i]) or ls[i].startswith(' ') or (pinnames and len(body)<64 and not re.match(r'^\S+\s+\S+\s+(I\s+|M\s+)?\S+\s+\d',ls[i]))):
            body+=ls[i].split(); i+=1
        pt[name]=dict(decals=decal.split(':'),hdr=h,pins=body[len(body)-pinnames:] if pinnames else [])
    return pt
def parse_parts(ls, ver):
    parts=[]; ls=nonblank(ls); i=0
    while i<len(ls):
        h=ls[i].split(); i+=1
        nlab=int(h[-1]) if len(h)>=12 else 0
        parts.append(dict(name=h[0],ptype=h[1],mirror=h[6],alt=int(h[7]) if len(h)>7 and h[7].lstrip('-').isdigit() else -1))
        i+=3*nlab
    return parts
def parse_route(ls):
    sigs={}; cur=None; segs=0; arcs=0; vias=0; refs=[]; conns=0
    for l in ls:
        t=l.split()
        if not t: continue
        if t[0]=='*SIGNAL*': cur=t[1]; sigs.setdefault(cur,0); continue
        if len(t)>=2 and '.' in t[0] and not re.match(r'^-?\d',t[0]):
            conns+=1; refs += [t[0],t[1]]; continue
        if re.match(r'^-?\d',t[0]) and len(t)>=5:
            segs+=1
            if len(t)>5 and t[5] in ('CW','CCW'): arcs+=1
            elif len(t)>5 and t[5] not in ('THERMAL','TEARDROP','JUMPER') and not re.match(r'^-?\d',t[5]): vias+=1
    return sigs, conns, refs, segs, arcs, vias
def main(path):
    ls=lines_of(path); s=sections(ls)
    dec=parse_decals(s.get('*PARTDECAL*',[]))
    pt=parse_parttypes(s.get('*PARTTYPE*',[]))
    parts=parse_parts(s.get('*PART*',[]),0)
    pads=0; names={}
    for p in parts:
        ptn=p['ptype']
        if '@' in ptn: d=ptn.split('@')[1]
        else:
            ds=pt[ptn]['decals']; d=ds[p['alt'] if 0<=p['alt']<len(ds) else 0]
        # the part type's pin names come first, then the terminals' own
        pins=pt.get(ptn.split('@')[0],{}).get('pins',[])
        names[p['name'].upper()]=set(pins[k] if k<len(pins) else t for k,t in enumerate(dec[d]['terms']))
        pads+=len(dec[d]['terms'])
    sigs,conns,refs,segs,arcs,vias=parse_route(s.get('*ROUTE*',[]))
    found=sum(1 for r in refs if r.split('.',1)[1] in names.get(r.split('.',1)[0].upper(),()))
    miss=[r for r in refs if r.split('.',1)[1] not in names.get(r.split('.',1)[0].upper(),())]
    print(path)
    print(' decals',len(dec),'parttypes',len(pt),'parts',len(parts),'pads',pads,'bottom',sum(p['mirror']=='M' for p in parts))
    print(' signals',len(sigs),'connections',conns,'pinrefs',len(refs),'found',found,'missing',miss[:10])
    print(' distinct pins on nets', len(set(refs)))
    print(' segment lines',segs,'arc corners',arcs,'via corners',vias)
    # texts
    tx=nonblank(s.get('*TEXT*',[])); print(' free texts',len(tx)//3)
    # lines items
    li=nonblank(s.get('*LINES*',[])); i=0; items=[]
    while i<len(li):
        h=li[i].split(); i+=1; np_=int(h[4]); nt=int(h[5]) if len(h)>5 else 0
        pcs=[]
        for k in range(np_):
            ph=li[i].split(); i+=1; pcs.append(ph[0]); i+=int(ph[1])
        i+=3*nt
        items.append((h[0],h[1],pcs,nt))
    from collections import Counter
    print(' lines items',Counter(x[1] for x in items),'pieces',Counter((x[1],p) for x in items for p in x[2]), 'texts in lines', sum(x[3] for x in items))
    po=nonblank(s.get('*POUR*',[])); print(' pour lines',len(po))
    print(' decal piece kinds',Counter(k for d in dec.values() for k in d['kinds']))
    print(' decal piece kinds per placed part',Counter(k for p in parts for k in dec[(p['ptype'].split('@')[1] if '@' in p['ptype'] else pt[p['ptype']]['decals'][0])]['kinds']))

def routes(path):
    ls=lines_of(path); s=sections(ls)
    conns=[]; cur=None
    for l in s.get('*ROUTE*',[]):
        t=l.split()
        if not t: continue
        if t[0]=='*SIGNAL*': continue
        if len(t)>=2 and '.' in t[0] and not re.match(r'^-?\d',t[0]):
            cur=[]; conns.append(cur); continue
        if re.match(r'^-?\d',t[0]) and len(t)>=5 and cur is not None:
            cur.append(t)
    tracks=set(); ntr=0; arcs=0; vias=0
    for c in conns:
        prev=c[0] if c else None; pending=False
        for cu in c[1:]:
            if len(cu)>5 and cu[5] in ('CW','CCW'): pending=True; continue
            if int(prev[2])!=0:
                if pending: arcs+=1
                else:
                    key=(prev[2],prev[3],frozenset([(prev[0],prev[1]),(cu[0],cu[1])]))
                    ntr+=1; tracks.add(key)
                pending=False
            if len(cu)>5 and cu[5] not in ('THERMAL','TEARDROP','JUMPER','CW','CCW') and not re.match(r'^-?\d',cu[5]): vias+=1
            elif int(prev[2])!=int(cu[2]) and int(prev[2])!=0 and int(cu[2])!=0 and int(cu[2])<65: vias+=1
            if not pending: prev=cu
    print(path,'tracks',ntr,'distinct',len(tracks),'arcs',arcs,'vias (named + layer changes)',vias)

def decal_texts(path):
    # the texts of the decal each placed part draws, and its pieces as the
    # translator draws them: a segment or arc between corners, one circle
    ls=lines_of(path); s=sections(ls)
    L=nonblank(s.get('*PARTDECAL*',[])); i=0; dec={}
    while i<len(L):
        h=L[i].split(); i+=1
        pieces,terms,stacks=int(h[4]),int(h[5]),int(h[6])
        texts=int(h[7]) if len(h)>7 else 0; labels=int(h[8]) if len(h)>8 else 0
        segs=arcs=circles=0
        for k in range(pieces):
            ph=L[i].split(); i+=1; n=int(ph[1]); corners=[L[i+j].split() for j in range(n)]; i+=n
            if ph[0] in ('CIRCLE','BRDCIR'): circles+=1
            elif ph[0] in ('OPEN','CLOSED','COPOPN'):
                for j in range(1,n):
                    if len(corners[j-1])>2: arcs+=1
                    else: segs+=1
        i+=3*texts+3*labels+terms
        for k in range(stacks):
            sh=L[i].split(); i+=1; i+=int(sh[2])
        dec[h[0]]=(texts,segs,arcs,circles)
    pt=parse_parttypes(s.get('*PARTTYPE*',[]))
    tot=[0,0,0,0]
    for q in parse_parts(s.get('*PART*',[]),0):
        ptn=q['ptype']
        d=ptn.split('@')[1] if '@' in ptn else pt[ptn]['decals'][q['alt'] if 0<=q['alt']<len(pt[ptn]['decals']) else 0]
        tot=[a+b for a,b in zip(tot,dec[d])]
    print(path,'decal texts of placed parts',tot[0],'decal segments',tot[1],'decal arcs',tot[2],'decal circles',tot[3])

def logic(path):
    ls=lines_of(path); sheets=texts=items=parts=signals=wires=labels=0; cur=None
    for l in ls:
        t=l.split()
        if not t: continue
        if t[0].startswith('*') and t[0]!='*SIGNAL*':
            cur=t[0]
            if cur=='*SHT*': sheets+=1
            continue
        num=re.match(r'^-?\d',t[0]) is not None
        if cur=='*TEXT*' and num and len(t)>=6: texts+=1
        elif cur=='*LINES*' and not num and len(t)>=5 and t[0] not in ('OPEN','CLOSED','CIRCLE','COPCLS'): items+=1
        elif cur=='*PART*' and not num and len(t)>=8 and re.match(r'^-?\d',t[2]): parts+=1
        elif cur=='*CONNECTION*':
            if t[0]=='*SIGNAL*': signals+=1
            elif len(t)>=3 and '.' in t[0] and re.match(r'^\d',t[2]): wires+=1
        elif cur=='*NETNAMES*' and not num: labels+=1
    print(path,'sheets',sheets,'texts',texts,'lines items',items,'parts',parts,'signals',signals,'wires',wires,'net labels',labels)

if __name__ == "__main__":
    for p in sys.argv[1:]:
        if 'LOGIC' in lines_of(p)[0].upper():
            logic(p)
            continue
        main(p)
        routes(p)
        decal_texts(p)
