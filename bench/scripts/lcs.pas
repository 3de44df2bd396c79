program lcs;
{ Longest common subsequence of two generated DNA strings of 1,000
  letters, by dynamic programming over two rows. }
var
  s, t: string;
  prev, cur: array[0..1000] of int;
  i, j, n, m, r: int;
begin
  s := ''; t := '';
  n := 1000; m := 1000;
  for i := 0 to n - 1 do
    case (i * 7 + i div 13) mod 4 of
      0: s := s + 'a';
      1: s := s + 'c';
      2: s := s + 'g';
      3: s := s + 't'
    end;
  for i := 0 to m - 1 do
    case (i * 5 + i div 7 + 1) mod 4 of
      0: t := t + 'a';
      1: t := t + 'c';
      2: t := t + 'g';
      3: t := t + 't'
    end;
  for j := 0 to m do prev[j] := 0;
  for i := 1 to n do begin
    cur[0] := 0;
    for j := 1 to m do
      if s[i - 1] = t[j - 1] then cur[j] := prev[j - 1] + 1
      else if prev[j] >= cur[j - 1] then cur[j] := prev[j]
      else cur[j] := cur[j - 1];
    for j := 0 to m do prev[j] := cur[j]
  end;
  r := prev[m];
  writeln(r)
end.
