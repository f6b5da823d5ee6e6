/*
 * Builds the JavaScript source that acts on or reads the page; nothing runs here. Caller texts
 * enter a program through quoted(), which turns them into JavaScript string literals. Clicking and
 * filling answer a plain text or an object {failure: words}, while the reading programs answer a
 * JSON string that BrowserReports formats. errorCaptureSource() fills a log on the window object
 * that audit() reads later, so both must use the same variable name. guarded() wraps a finished
 * program so that a thrown error comes back as a value.
 */
#include "views/browser/BrowserScripts.h"

namespace BrowserScripts {

namespace {

// The added quotes belong to the result, so templates must not put their own around the
// placeholder. The text it's becomes 'it\'s', and an empty text becomes '', which the programs
// treat as not given.
QString quoted(const QString& text)
{
    return QLatin1Char('\'') + escapeForJS(text) + QLatin1Char('\'');
}

// The label of a clickable element: its rendered text, else its value, else its
// accessible label; trimmed.
const char kLabelOf[] = "function lab(e){return (e.innerText||e.value||e.ariaLabel||'').trim();}";

// All three "%1" are replaced by the one arg() call. The key goes in unescaped, so it must be a
// plain name, as the fixed "Tab" and "Escape" are. The answer says "pressed" even when no element
// has the focus.
QString keyDown(const QString& key)
{
    return QStringLiteral("(function(){var a=document.activeElement;if(a){a.dispatchEvent(new KeyboardEvent('keydown',"
                          "{key:'%1',code:'%1',bubbles:true}));}return 'pressed %1';})()")
        .arg(key);
}

} // namespace

// Fits single-quoted literals: double quotes and backticks pass unchanged.
QString escapeForJS(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // The backslash needs escaping too: otherwise a text ending in one would escape the
        // closing quote and break the program.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\''))
            out += QStringLiteral("\\'");
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

// Errors thrown before this source runs are not in the log. An existing log is kept when it runs
// again in the same document. Rejections are stored without source, line or column, which the
// audit report has to allow for.
QString errorCaptureSource()
{
    return QStringLiteral(
        "window.__vodozevLog=window.__vodozevLog||[];"
        "window.onerror=function(m,s,l,c){window.__vodozevLog.push({type:'error',message:String(m),source:s,"
        "line:l,col:c,time:Date.now()});};"
        "window.addEventListener('unhandledrejection',function(e){window.__vodozevLog.push({type:'promise',"
        "message:String(e.reason),time:Date.now()});});");
}

// The selector is tried first; when it is empty or matches nothing, the text is searched for among
// the clickable elements in document order. Case is ignored and either text may contain the other,
// so the label "Log in" matches both "log" and "Log in now". The answer quotes the lower-cased
// label, cut by code points so that an emoji is not split.
QString click(const QString& selector, const QString& text)
{
    // The three values go in through one arg() call, which replaces them together. Chained calls
    // would also replace a "%2" that stands inside the caller's selector.
    return QStringLiteral(
               "(function(){var sel=%1;var txt=%2;%3"
               "if(sel){var el=document.querySelector(sel);if(el){el.click();return 'clicked selector: '+sel;}}"
               "if(txt){var t=txt.toLowerCase();"
               "var els=document.querySelectorAll('button,a,input[type=submit],input[type=button],[role=button],label');"
               "for(var i=0;i<els.length;i++){var s=lab(els[i]).toLowerCase();"
               "if(s.indexOf(t)>=0||t.indexOf(s)>=0){els[i].click();"
               "return 'clicked: '+Array.from(s).slice(0,80).join('');}}}"
               "return {failure:'Error: element not found (selector='+sel+' text='+txt+')'};})()")
        .arg(quoted(selector), quoted(text), QLatin1String(kLabelOf));
}

// Setting value from a script fires no events, so input and change are sent by hand, after the
// value is in place, for page code that listens to them. An empty value clears the field, and line
// breaks in the value arrive as spaces.
QString fill(const QString& selector, const QString& value)
{
    return QStringLiteral(
               "(function(){var sel=%1;var el=document.querySelector(sel);"
               "if(!el)return {failure:'Error: input not found: '+sel};"
               "el.focus();el.value=%2;"
               "el.dispatchEvent(new Event('input',{bubbles:true}));"
               "el.dispatchEvent(new Event('change',{bubbles:true}));"
               "return 'filled '+sel;})()")
        .arg(quoted(selector), quoted(value));
}

QString press(const QString& key)
{
    // Key names are matched without regard to case, and "return" and "esc" are accepted as second
    // names.
    const QString name = key.toLower();
    // A keydown event made by a script does not set off the browser's own form submission, so the
    // form is submitted explicitly and the event then sent for the page's listeners. A focused
    // element without a form gets just the event.
    if (name == QLatin1String("enter") || name == QLatin1String("return")) {
        // requestSubmit() runs the form's validation and submit handlers as a click on
        // its submit button would.
        return QStringLiteral(
            "(function(){var a=document.activeElement;if(a){"
            "if(a.form&&typeof a.form.requestSubmit==='function'){a.form.requestSubmit();}"
            "a.dispatchEvent(new KeyboardEvent('keydown',{key:'Enter',code:'Enter',bubbles:true}));}"
            "return 'pressed Enter';})()");
    }
    // Page listeners see this event, but the browser does not move the focus for it.
    if (name == QLatin1String("tab"))
        return keyDown(QStringLiteral("Tab"));
    if (name == QLatin1String("escape") || name == QLatin1String("esc"))
        return keyDown(QStringLiteral("Escape"));
    // The program is a lone string literal, so running it simply yields this text; quoted() is
    // needed because the key is the caller's own.
    return quoted(QStringLiteral("unknown key ") + key);
}

// The selector is the id when there is one, else the tag with its name, as in input[name="q"],
// else the bare tag. The last two may match several elements, and click() and fill() act on the
// first match. The list sizes and text lengths are capped in the page to bound the answer.
QString snapshot()
{
    return QStringLiteral(
        "(function(){%1"
        "function sh(e){if(e.id)return '#'+e.id;"
        "if(typeof e.name==='string'&&e.name)return e.tagName.toLowerCase()+'[name=\"'+e.name+'\"]';"
        "return e.tagName.toLowerCase();}"
        "var inputs=[];var ins=document.querySelectorAll('input,textarea,select');"
        "for(var i=0;i<ins.length&&i<40;i++){var e=ins[i];inputs.push({selector:sh(e),"
        "hint:(e.type||e.tagName)+' placeholder='+(e.placeholder||'')+' name='+(e.name||'')});}"
        "var buttons=[];var bs=document.querySelectorAll('button,a,input[type=submit],input[type=button],[role=button]');"
        "for(var j=0;j<bs.length&&j<50;j++){buttons.push({selector:sh(bs[j]),text:lab(bs[j]).slice(0,80)});}"
        "return JSON.stringify({title:document.title,url:location.href,inputs:inputs,buttons:buttons,"
        "bodyText:document.body?(document.body.innerText||'').slice(0,5000):''});})()")
        .arg(QLatin1String(kLabelOf));
}

// The text is searched for only when the selector found nothing. A missing element is answered as
// JSON {error: ...}, not as {failure: ...}, because formatInspect() looks for that key. The
// className test is there for SVG elements, whose className is an object and not a text.
QString inspect(const QString& selector, const QString& text)
{
    return QStringLiteral(
               "(function(){var sel=%1;var txt=%2;var el=null;"
               "if(sel)el=document.querySelector(sel);"
               "if(!el&&txt){var t=txt.toLowerCase();var all=document.getElementsByTagName('*');"
               "for(var i=0;i<all.length;i++){if((all[i].innerText||'').trim().toLowerCase().indexOf(t)>=0)"
               "{el=all[i];break;}}}"
               "if(!el)return JSON.stringify({error:'element not found'});"
               "var r=el.getBoundingClientRect();var cs=getComputedStyle(el);var attrs=[];"
               "for(var k=0;k<el.attributes.length;k++){attrs.push({name:el.attributes[k].name,"
               "value:el.attributes[k].value});}"
               "return JSON.stringify({tag:el.tagName,id:el.id||'',"
               "class:(typeof el.className==='string'?el.className:'')||'',"
               "box:{x:Math.round(r.x),y:Math.round(r.y),w:Math.round(r.width),h:Math.round(r.height)},"
               "styles:{color:cs.color,background:cs.backgroundColor,fontSize:cs.fontSize,display:cs.display,"
               "position:cs.position,margin:cs.margin,padding:cs.padding,border:cs.border,zIndex:cs.zIndex},"
               "attrs:attrs,html:el.outerHTML.slice(0,3000)});})()")
        .arg(quoted(selector), quoted(text));
}

// Describes the first 40 matches; no match gives "[]", not an error. An invalid selector makes
// querySelectorAll() throw, which guarded() turns into an error answer.
QString query(const QString& selector)
{
    return QStringLiteral(
               "(function(){var els=document.querySelectorAll(%1);var out=[];"
               "for(var i=0;i<els.length&&i<40;i++){var e=els[i];var r=e.getBoundingClientRect();"
               "out.push({i:i,tag:e.tagName,id:e.id||'',class:(typeof e.className==='string'?e.className:'')||'',"
               "text:(e.innerText||'').trim().slice(0,120),w:Math.round(r.width),h:Math.round(r.height),"
               "html:e.outerHTML.slice(0,400)});}"
               "return JSON.stringify(out);})()")
        .arg(quoted(selector));
}

// The main region is the first found of the main element, the element with id app and the body.
QString measure()
{
    return QStringLiteral(
        "(function(){var m=document.querySelector('main')||document.querySelector('#app')||document.body;"
        "var r=m.getBoundingClientRect();var d=document.documentElement;"
        "return JSON.stringify({viewport:{w:innerWidth,h:innerHeight,dpr:devicePixelRatio},"
        "document:{scrollW:d.scrollWidth,scrollH:d.scrollHeight},"
        "mainRegion:{w:Math.round(r.width),h:Math.round(r.height)},"
        "elementCount:document.getElementsByTagName('*').length,"
        "scriptCount:document.getElementsByTagName('script').length,"
        "styleCount:document.querySelectorAll('link[rel=stylesheet],style').length});})()");
}

// Of the last 80 resources it keeps those with a status of 400 or more, and those that took over
// 8000 ms with no bytes transferred: 9000 ms and 0 bytes is kept, 9000 ms and 512 bytes is not.
// Links are judged by the href as written but reported with the resolved address. Five such links
// are listed without a hint; a sixth adds it.
QString audit()
{
    return QStringLiteral(
        "(function(){var log=Array.isArray(window.__vodozevLog)?window.__vodozevLog:[];"
        "var imgs=Array.prototype.filter.call(document.getElementsByTagName('img'),"
        "function(i){return !i.complete||i.naturalWidth===0;});"
        "var links=Array.prototype.filter.call(document.getElementsByTagName('a'),function(a){"
        "var h=(a.getAttribute('href')||'').trim();return h===''||h==='#'||h.indexOf('javascript:void')===0;});"
        "var res=performance.getEntriesByType('resource').slice(-80).map(function(r){"
        "return {name:r.name,type:r.initiatorType,duration:Math.round(r.duration),size:r.transferSize||0,"
        "failed:(r.responseStatus||0)>=400};}).filter(function(r){return r.failed||(r.duration>8000&&r.size===0);});"
        "var nav=performance.getEntriesByType('navigation')[0];var hints=[];"
        "if(log.length)hints.push('Fix JS errors in .js files — use browser_inspect + read_file + edit_file');"
        "if(imgs.length)hints.push('Replace broken image src paths on server (Apache/nginx static root)');"
        "if(res.length)hints.push('Check failed network resources — 404 CSS/JS breaks layout');"
        "if(links.length>5)hints.push('Fix empty # links in HTML templates');"
        "return JSON.stringify({url:location.href,title:document.title,jsErrors:log.slice(-20),"
        "brokenImages:imgs.slice(0,20).map(function(i){return {src:i.src};}),"
        "badLinks:links.slice(0,20).map(function(a){return {href:a.href,text:(a.innerText||'').trim().slice(0,60)};}),"
        "failedResources:res.slice(0,25),"
        "performance:{domContentLoaded:nav?Math.round(nav.domContentLoadedEventEnd):0,"
        "loadEvent:nav?Math.round(nav.loadEventEnd):0,transferSize:nav?(nav.transferSize||0):0},"
        "fixHints:hints});})()");
}

// The program must be a single expression without a closing semicolon, since it is placed inside
// parentheses; the statements of errorCaptureSource() would not fit. A {failure: ...} answer is an
// ordinary value here and arrives under v with t 'ok'. Errors thrown later, from callbacks, and
// syntax errors in the program are not caught.
QString guarded(const QString& program)
{
    return QStringLiteral("(function(){try{return {t:'ok',v:(%1)};}catch(e){return {t:'err',m:String(e)};}})()")
        .arg(program);
}

} // namespace BrowserScripts
