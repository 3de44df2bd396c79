program bintree;
{ Binary trees in arrays: complete trees of depth 4 to 14 built by a
  recursive routine and checked by a recursive walk, as the binary-trees
  benchmark does with pointers. }
var
  left, right, item: array[0..40000] of int;
  free, d, k, iterations: int;
  total: lint;

function Build(it, depth: int): int; forward;

function NewNode(it, depth: int): int;
var n: int;
begin
  n := free; free := free + 1;
  item[n] := it;
  if depth > 0 then begin
    left[n] := Build(2 * it - 1, depth - 1);
    right[n] := Build(2 * it, depth - 1)
  end else begin
    left[n] := -1; right[n] := -1
  end;
  Result := n
end;

function Build(it, depth: int): int;
begin
  Result := NewNode(it, depth)
end;

function Check(n: int): lint; forward;

function CheckNode(n: int): lint;
begin
  if left[n] < 0 then Result := item[n]
  else Result := item[n] + Check(left[n]) - Check(right[n])
end;

function Check(n: int): lint;
begin
  Result := CheckNode(n)
end;

begin
  total := 0;
  d := 4;
  while d <= 14 do begin
    iterations := 1;
    k := 14 - d;
    while k > 0 do begin iterations := iterations * 2; k := k - 1 end;
    for k := 1 to iterations do begin
      free := 0;
      total := total + Check(Build(k, d));
      free := 0;
      total := total + Check(Build(-k, d))
    end;
    d := d + 2
  end;
  writeln(total)
end.
