program levenshtein;
{ Edit distances between pairs of pseudo-random words over a small
  alphabet, by the two-row dynamic programme over their characters. }
var
  prev, cur: array[0..200] of int;
  letters, s, t: string;
  seed, total: lint;
  p: int;

function RandomWord(n: int): string;
var i: int; w: string;
begin
  w := '';
  for i := 1 to n do begin
    seed := (seed * 1103515245 + 12345) mod 2147483648;
    w := w + letters[(seed div 65536) mod 6]
  end;
  Result := w
end;

function Distance(const a, b: string): int;
var i, j, n, m, best, c: int; ca: int;
begin
  n := Len(a); m := Len(b);
  for j := 0 to m do prev[j] := j;
  for i := 1 to n do begin
    cur[0] := i;
    ca := a[i - 1];
    for j := 1 to m do begin
      if ca = b[j - 1] then c := 0 else c := 1;
      best := prev[j - 1] + c;
      if prev[j] + 1 < best then best := prev[j] + 1;
      if cur[j - 1] + 1 < best then best := cur[j - 1] + 1;
      cur[j] := best
    end;
    for j := 0 to m do prev[j] := cur[j]
  end;
  Result := prev[m]
end;

begin
  letters := 'acgtnu';
  seed := 7; total := 0;
  for p := 1 to 40 do begin
    s := RandomWord(90 + p mod 30);
    t := RandomWord(100 - p mod 20);
    total := total * 31 mod 1000003 + Distance(s, t)
  end;
  writeln(total)
end.
